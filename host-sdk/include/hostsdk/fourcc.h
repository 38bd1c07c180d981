/* Four-character codes: the host names classes, keys, events, types and some errors by four
 * ASCII characters packed big-end first into 32 bits ('Parm' == 0x5061726D). Spell them with
 * these helpers only, never as hand-written hex, so a typo cannot hide in a number. */
#ifndef HOSTSDK_FOURCC_H
#define HOSTSDK_FOURCC_H

#include <stdint.h>

#define HOST_FOURCC(a, b, c, d)                                                   \
  ((uint32_t)(((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | \
              ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d)))

#ifdef __cplusplus
namespace hostsdk {
/* fourcc("Parm"): the C++ spelling; the literal must have exactly four characters. */
constexpr uint32_t fourcc(const char (&s)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}
}  // namespace hostsdk
#endif

#endif /* HOSTSDK_FOURCC_H */
