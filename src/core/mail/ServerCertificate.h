#pragma once
// Whether a server's certificate chain may be trusted for the name we connected to:
// by the system's certificate authorities, or by being exactly the one certificate
// the user accepted for that server (a self-signed one). Never silently accepted.

#include <string>
#include <vector>

namespace ts {

// Whether the host is written as an IPv4 or IPv6 address rather than a name.
bool IsIpAddress(const std::string& host);

// chain: the DER certificates the server showed, its own first. acceptedPemFile: ""
// for the system's authorities. Returns "" when trusted, else why not (in English).
std::string ServerCertificateProblem(const std::vector<std::string>& chain, const std::string& host,
                                     const std::string& acceptedPemFile);

} // namespace ts
