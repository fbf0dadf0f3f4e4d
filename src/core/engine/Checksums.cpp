#include "engine/Checksums.h"

#include "engine/FileReading.h"

#include <openssl/evp.h>
#include <stdexcept>
#include <zlib.h>

namespace ts {

struct TChecksumPair::TMd5State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~TMd5State() { EVP_MD_CTX_free(context); }
};

TChecksumPair::TChecksumPair() : crc_(crc32(0L, Z_NULL, 0)), md5_(std::make_unique<TMd5State>())
{
    if (md5_->context == nullptr || EVP_DigestInit_ex(md5_->context, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
}

TChecksumPair::~TChecksumPair() = default;

void TChecksumPair::Update(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const Bytef*>(data);
    // zlib takes 32-bit lengths.
    for (std::size_t done = 0; done < length;) {
        const auto chunk = static_cast<uInt>(std::min<std::size_t>(length - done, 1u << 30));
        crc_ = crc32(crc_, bytes + done, chunk);
        done += chunk;
    }
    EVP_DigestUpdate(md5_->context, data, length);
}

TContentChecksums TChecksumPair::Finish()
{
    std::array<std::uint8_t, 16> digest{};
    unsigned int length = 0;
    EVP_DigestFinal_ex(md5_->context, digest.data(), &length);
    TContentChecksums result;
    result.Code = static_cast<std::int32_t>(~static_cast<std::uint32_t>(crc_));
    result.MD5 = TMd5Digest(digest);
    return result;
}

TContentChecksums EmptyContentChecksums()
{
    return TChecksumPair().Finish();
}

std::optional<TContentChecksums> ReadContentChecksums(const std::string& path, std::span<char> buffer,
                                                      std::int64_t expectedSize, const std::atomic<bool>& cancel)
{
    TFileReader reader(path);
    TChecksumPair checksums;
    if (!reader.ReadAll(buffer, expectedSize, cancel,
                        [&](const char* data, std::size_t length) { checksums.Update(data, length); }))
        return std::nullopt;
    return checksums.Finish();
}

void ApplyChecksums(TUseFileProperty& record, const TContentChecksums& checksums)
{
    record.Item.Code = checksums.Code;
    record.Item.MD5 = checksums.MD5;
    record.WhatRead_Code = true;
}

} // namespace ts
