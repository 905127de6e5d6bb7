#include "support/archive_builder.h"

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

namespace quarn::testing {
namespace {

[[noreturn]] void die(struct archive* a, const char* what) {
  std::fprintf(stderr, "archive builder: %s: %s\n", what, a != nullptr ? archive_error_string(a) : "");
  std::abort();
}

void check(struct archive* a, int rc, const char* what) {
  if (rc < ARCHIVE_WARN) die(a, what);
}

struct archive* newWriter(ArchiveFormat format) {
  struct archive* w = archive_write_new();
  if (format == ArchiveFormat::kZip) {
    check(w, archive_write_set_format_zip(w), "zip format");
  } else {
    check(w, archive_write_set_format_pax_restricted(w), "tar format");
    if (format == ArchiveFormat::kTarGz) check(w, archive_write_add_filter_gzip(w), "gzip filter");
  }
  check(w, archive_write_set_bytes_in_last_block(w, 1), "last block");
  return w;
}

}  // namespace

std::string BuildArchive(ArchiveFormat format, const std::vector<ArchiveEntry>& entries) {
  std::string out(1024, '\0');
  size_t used = 0;
  // Grown and rewritten until the whole archive fits: libarchive's memory writer needs the
  // room up front.
  for (;;) {
    struct archive* w = newWriter(format);
    if (archive_write_open_memory(w, out.data(), out.size(), &used) != ARCHIVE_OK) die(w, "open");
    bool fits = true;
    for (const ArchiveEntry& e : entries) {
      struct archive_entry* entry = archive_entry_new();
      archive_entry_set_pathname(entry, e.path.c_str());
      archive_entry_set_perm(entry, e.mode);
      const bool file = e.type == ArchiveEntry::Type::kFile;
      const uint64_t size = e.zeros != 0 ? e.zeros : e.data.size();
      archive_entry_set_filetype(entry, file                                       ? AE_IFREG
                                        : e.type == ArchiveEntry::Type::kDirectory ? AE_IFDIR
                                                                                   : AE_IFLNK);
      if (e.type == ArchiveEntry::Type::kSymlink) archive_entry_set_symlink(entry, e.data.c_str());
      archive_entry_set_size(entry, file ? static_cast<la_int64_t>(size) : 0);
      int rc = archive_write_header(w, entry);
      archive_entry_free(entry);
      if (rc < ARCHIVE_WARN) {
        fits = false;
        break;
      }
      if (file && e.zeros != 0) {
        const std::string block(64 * 1024, '\0');
        for (uint64_t left = e.zeros; left > 0 && fits;) {
          const size_t n = left < block.size() ? static_cast<size_t>(left) : block.size();
          fits = archive_write_data(w, block.data(), n) == static_cast<la_ssize_t>(n);
          left -= n;
        }
      } else if (file && !e.data.empty()) {
        fits = archive_write_data(w, e.data.data(), e.data.size()) == static_cast<la_ssize_t>(e.data.size());
      }
      if (!fits) break;
    }
    fits = fits && archive_write_close(w) == ARCHIVE_OK;
    archive_write_free(w);
    if (fits) break;
    out.assign(out.size() * 4, '\0');
  }
  out.resize(used);
  return out;
}

std::string GitHubDigest(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr) != 1) std::abort();
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "sha256:";
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[md[i] >> 4];
    out += kHex[md[i] & 0xF];
  }
  return out;
}

}  // namespace quarn::testing
