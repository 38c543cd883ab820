#ifndef VANTOREL_TOOLS_SIMULATOR_TESTCERTIFICATES_H
#define VANTOREL_TOOLS_SIMULATOR_TESTCERTIFICATES_H

#include <string>

namespace kestrova_sim {

/// What kind of server certificate the simulator presents.
struct CertificateOptions {
    /// Host the server certificate is issued for; empty means "localhost" with the
    /// alternative names DNS:localhost and IP:127.0.0.1.
    std::string host;
    /// Issue a certificate whose validity ended yesterday.
    bool expired = false;
    /// Sign the server certificate with a second CA that is not written to ca.pem.
    bool untrusted = false;
    /// Issue a certificate whose validity begins tomorrow.
    bool notYetValid = false;
    /// Sign the server certificate with its own key (no CA at all).
    bool selfSigned = false;
};

/// Files written by createTestCertificates, all inside the state folder.
struct CertificateFiles {
    std::string caFile;      ///< the throwaway CA that clients trust (PEM)
    std::string serverCert;  ///< server certificate (PEM)
    std::string serverKey;   ///< server private key (PEM, unencrypted, mode 0600)
};

/// Creates a fresh P-256 CA and a server certificate signed by it (or by a second,
/// unpublished CA when options.untrusted is set) and writes them into stateDir.
/// The CA's private key never leaves memory. Throws std::runtime_error on failure.
CertificateFiles createTestCertificates(const std::string& stateDir, const CertificateOptions& options);

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_TESTCERTIFICATES_H
