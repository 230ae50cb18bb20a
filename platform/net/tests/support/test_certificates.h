// Certificates for tests of TLS clients: a certificate authority made at run time and a
// server certificate it signs for 127.0.0.1 and localhost (P-256 keys, valid for a day),
// as PEM texts; the authority's can be written to a file for the client to trust.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testsupport {

struct TestCertificates {
  std::string caPem;    // the authority's certificate
  std::string certPem;  // the server's certificate
  std::string keyPem;   // the server's private key

  // A new authority named `authority` and a server certificate it signed.
  static TestCertificates Make(const std::string& authority) {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* ca = NewCertificate(authority, caKey, nullptr, 1);
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    Sign(ca, caKey);
    X509* leaf = NewCertificate("127.0.0.1", key, ca, 2);
    AddExtension(leaf, ca, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(leaf, ca, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    AddExtension(leaf, ca, NID_ext_key_usage, "serverAuth");
    AddExtension(leaf, ca, NID_authority_key_identifier, "keyid:always");
    Sign(leaf, caKey);
    TestCertificates out{Pem(ca), Pem(leaf), KeyPem(key)};
    X509_free(leaf);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
    return out;
  }

  // Writes the authority's certificate to `file` and answers its path.
  std::string WriteAuthority(const std::filesystem::path& file) const {
    std::ofstream(file, std::ios::binary) << caPem;
    return file.string();
  }

 private:
  static X509* NewCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer, long serial) {
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 86400);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    return x;
  }
  static void AddExtension(X509* x, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, x, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("test certificate extension");
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  static void Sign(X509* x, EVP_PKEY* key) {
    if (!X509_sign(x, key, EVP_sha256())) throw std::runtime_error("test certificate signature");
  }
  static std::string FromBio(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return out;
  }
  static std::string Pem(X509* x) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x);
    return FromBio(bio);
  }
  static std::string KeyPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return FromBio(bio);
  }
};

}  // namespace testsupport
