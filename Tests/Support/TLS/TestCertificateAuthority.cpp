#include "Support/TLS/TestCertificateAuthority.h"

#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace nuvlo::testing {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key newKey()
{
    Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Subject `commonName`, issued by `issuer` (itself when none); signed once its extensions are in.
Certificate newCertificate(EVP_PKEY* key, const std::string& commonName, X509* issuer, long serial)
{
    Certificate certificate(X509_new());
    require(certificate != nullptr, "certificate");
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    return certificate;
}

void sign(X509* certificate, EVP_PKEY* key)
{
    require(X509_sign(certificate, key, EVP_sha256()) > 0, "signature");
}

std::string pemOf(X509* certificate)
{
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string pem(data, std::size_t(size));
    BIO_free(out);
    return pem;
}

std::string pemOf(EVP_PKEY* key)
{
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out, &data);
    std::string pem(data, std::size_t(size));
    BIO_free(out);
    return pem;
}

} // namespace

struct TestCertificateAuthority::Keys {
    Key key;
    Certificate certificate;
    mutable long nextSerial = 2;
};

TestCertificateAuthority::TestCertificateAuthority()
    : keys_(std::make_unique<Keys>())
{
    keys_->key = newKey();
    keys_->certificate = newCertificate(keys_->key.get(), "Nuvlo Test Authority", nullptr, 1);
    X509* self = keys_->certificate.get();
    addExtension(self, self, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(self, self, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(self, self, NID_subject_key_identifier, "hash");
    sign(self, keys_->key.get());
    certificatePEM_ = pemOf(self);
}

TestCertificateAuthority::~TestCertificateAuthority() = default;

TlsIdentity TestCertificateAuthority::issue(const std::string& dnsName) const
{
    const Key key = newKey();
    X509* authority = keys_->certificate.get();
    const Certificate certificate = newCertificate(key.get(), dnsName, authority, keys_->nextSerial++);
    addExtension(certificate.get(), authority, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), authority, NID_key_usage, "critical,digitalSignature");
    addExtension(certificate.get(), authority, NID_ext_key_usage, "serverAuth");
    addExtension(certificate.get(), authority, NID_subject_alt_name, ("DNS:" + dnsName).c_str());
    addExtension(certificate.get(), authority, NID_authority_key_identifier, "keyid:always");
    sign(certificate.get(), keys_->key.get());
    return {pemOf(certificate.get()), pemOf(key.get())};
}

} // namespace nuvlo::testing
