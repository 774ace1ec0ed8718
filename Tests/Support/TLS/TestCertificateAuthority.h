// A certificate authority made for one test: a fresh key and self-signed certificate, and server
// certificates it issues for a host name. Nothing is kept on disk; only the test that made it
// trusts it.
#pragma once

#include <memory>
#include <string>

namespace nuvlo::testing {

struct TlsIdentity {
    std::string certificatePEM;
    std::string privateKeyPEM;
};

class TestCertificateAuthority {
public:
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    const std::string& certificatePEM() const { return certificatePEM_; }
    // A server certificate for `dnsName` (its subject alternative name), valid for a day.
    TlsIdentity issue(const std::string& dnsName) const;

private:
    struct Keys;
    std::unique_ptr<Keys> keys_;
    std::string certificatePEM_;
};

} // namespace nuvlo::testing
