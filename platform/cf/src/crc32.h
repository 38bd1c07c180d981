// CRC-32 as used by zlib and PNG (reflected polynomial 0xEDB88320).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvelle::cf::detail {

std::uint32_t crc32(const std::uint8_t* data, std::size_t size);

}  // namespace quorvelle::cf::detail
