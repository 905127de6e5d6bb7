// A self-signed certificate for 127.0.0.1 and localhost, made at test time with OpenSSL.
#pragma once

#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace quarn::testing {

/// A fresh P-256 key and a one-day self-signed certificate whose subject alternative
/// names are IP 127.0.0.1 and DNS localhost.
class SelfSignedCert {
 public:
  SelfSignedCert();
  ~SelfSignedCert();
  SelfSignedCert(const SelfSignedCert&) = delete;
  SelfSignedCert& operator=(const SelfSignedCert&) = delete;

  [[nodiscard]] X509* Cert() const { return cert_; }
  [[nodiscard]] EVP_PKEY* Key() const { return key_; }
  /// The certificate and key in PEM form.
  [[nodiscard]] std::string CertPEM() const;
  [[nodiscard]] std::string KeyPEM() const;

 private:
  X509* cert_ = nullptr;
  EVP_PKEY* key_ = nullptr;
};

}  // namespace quarn::testing
