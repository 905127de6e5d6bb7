#include "support/tls_cert.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace quarn::testing {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("openssl: ") + what);
}

void addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

std::string bioText(BIO* bio) {
  char* data = nullptr;
  long n = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<size_t>(n));
  BIO_free(bio);
  return out;
}

}  // namespace

SelfSignedCert::SelfSignedCert() {
  key_ = EVP_EC_gen("P-256");
  check(key_ != nullptr, "key generation");
  cert_ = X509_new();
  check(cert_ != nullptr, "certificate");
  X509_set_version(cert_, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert_), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert_), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert_), 24 * 60 * 60);
  X509_set_pubkey(cert_, key_);
  X509_NAME* name = X509_get_subject_name(cert_);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                             -1, 0);
  X509_set_issuer_name(cert_, name);
  addExtension(cert_, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  addExtension(cert_, NID_basic_constraints, "critical,CA:TRUE");
  check(X509_sign(cert_, key_, EVP_sha256()) > 0, "sign");
}

SelfSignedCert::~SelfSignedCert() {
  X509_free(cert_);
  EVP_PKEY_free(key_);
}

std::string SelfSignedCert::CertPEM() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert_);
  return bioText(bio);
}

std::string SelfSignedCert::KeyPEM() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key_, nullptr, nullptr, 0, nullptr, nullptr);
  return bioText(bio);
}

}  // namespace quarn::testing
