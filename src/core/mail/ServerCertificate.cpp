/*
 * Decides whether a server's DER certificate chain can be trusted, returning "" or an English
 * reason. With an accepted PEM file, the server's own certificate must match that file's
 * certificate byte for byte. Otherwise OpenSSL verifies the chain against the system's default
 * authorities, for server use and for the connected host name or IP address. Owning wrappers free
 * every OpenSSL object on each return path.
 */
#include "mail/ServerCertificate.h"

#include "mail/OwnedC.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstdio>

namespace ts {
namespace {

using TX509 = TOwnedC<X509, X509_free>;
using TStore = TOwnedC<X509_STORE, X509_STORE_free>;
using TStoreContext = TOwnedC<X509_STORE_CTX, X509_STORE_CTX_free>;

void FreeStack(STACK_OF(X509) * stack)
{
    // Frees each certificate still in the stack, then the stack itself, so the stack owns whatever
    // was pushed into it.
    sk_X509_pop_free(stack, X509_free);
}
using TStack = TOwnedC<STACK_OF(X509), FreeStack>;

TX509 FromDer(const std::string& der)
{
    const auto* data = reinterpret_cast<const unsigned char*>(der.data());
    // d2i_X509 returns null for bytes that are not one DER certificate, which gives an empty
    // owner.
    return TX509(d2i_X509(nullptr, &data, static_cast<long>(der.size())));
}

std::string AcceptedCertificateProblem(const std::string& leaf, const std::string& pemFile)
{
    std::FILE* file = std::fopen(pemFile.c_str(), "rb");
    if (file == nullptr)
        return "the accepted certificate " + pemFile + " cannot be read";
    const TX509 accepted(PEM_read_X509(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    if (!accepted)
        return pemFile + " holds no PEM certificate";
    unsigned char* der = nullptr;
    const int length = i2d_X509(accepted.get(), &der);
    // A failed re-encoding (length 0 or less) counts as a mismatch.
    const bool same = length > 0 && leaf == std::string(reinterpret_cast<char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return same ? "" : "the server's certificate is not the accepted one in " + pemFile;
}

} // namespace

bool IsIpAddress(const std::string& host)
{
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

std::string ServerCertificateProblem(const std::vector<std::string>& chain, const std::string& host,
                                     const std::string& acceptedPemFile)
{
    if (chain.empty())
        return "the server showed no certificate";
    // An accepted file replaces the authority check: neither the intermediates nor the host name
    // are examined.
    if (!acceptedPemFile.empty())
        return AcceptedCertificateProblem(chain.front(), acceptedPemFile);
    const TX509 leaf = FromDer(chain.front());
    const TStack intermediates(sk_X509_new_null());
    const TStore store(X509_STORE_new());
    const TStoreContext context(X509_STORE_CTX_new());
    if (!leaf || !intermediates || !store || !context)
        return "the server's certificate cannot be read";
    for (std::size_t i = 1; i < chain.size(); ++i)
        if (TX509 certificate = FromDer(chain[i]))
            sk_X509_push(intermediates.get(), certificate.release());
    X509_STORE_set_default_paths(store.get());
    if (X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1)
        return "the server's certificate cannot be checked";
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    if (IsIpAddress(host))
        X509_VERIFY_PARAM_set1_ip_asc(parameters, host.c_str());
    else
        X509_VERIFY_PARAM_set1_host(parameters, host.c_str(), host.size());
    // X509_verify_cert returns 1 only when both the chain and the host check pass.
    if (X509_verify_cert(context.get()) == 1)
        return "";
    return std::string("the server's certificate is not trusted: ") +
           X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));
}

} // namespace ts
