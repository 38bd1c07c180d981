// OAuth 1.0a signing for the service tests, written with OpenSSL independently of the
// service's own code.
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>

#include "sandbox_process.h"

namespace sandbox_test {

// Percent-encodes byte by byte with uppercase hex, keeping only letters, digits and - . _ ~. A
// space becomes "%20", and "é" in UTF-8 becomes "%C3%A9".
inline std::string enc(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Takes the HMAC-SHA1 of data under key and encodes it in Base64. The buffer holds 4 * ((len + 2)
// / 3) characters, which is 28 for SHA-1's 20-byte digest.
inline std::string hmacBase64(const std::string& key, const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &len);
  std::string out(4 * ((len + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest, static_cast<int>(len));
  return out;
}

// Seconds since the Unix epoch, used as the OAuth timestamp.
inline int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

struct Stamp {
  std::string nonce;
  int64_t timestamp;
};

inline Stamp freshStamp() {
  static int counter = 0;  // one per test program is enough: nonces only need to differ
  // The counter keeps two stamps made in the same second from sharing a nonce.
  return {"n" + std::to_string(now()) + "x" + std::to_string(++counter), now()};
}

// Adds the oauth_* parameters and the signature for `method url` to args.
inline Args signed_(Args args, const std::string& method, const std::string& url,
             const std::string& tokenSecret, const std::string& token = {},
             Stamp stamp = freshStamp(), const std::string& consumerSecret = kSecret) {
  args.emplace_back("oauth_consumer_key", kApiKey);
  args.emplace_back("oauth_nonce", stamp.nonce);
  args.emplace_back("oauth_signature_method", "HMAC-SHA1");
  args.emplace_back("oauth_timestamp", std::to_string(stamp.timestamp));
  args.emplace_back("oauth_version", "1.0");
  // oauth_token is added only when a token is given.
  if (!token.empty()) args.emplace_back("oauth_token", token);
  std::vector<std::pair<std::string, std::string>> e;
  // Pairs are encoded first and then sorted by encoded key, then by value. This is the parameter
  // order the signature base string expects.
  for (const auto& [k, v] : args) e.emplace_back(enc(k), enc(v));
  std::sort(e.begin(), e.end());
  std::string normalized;
  for (const auto& [k, v] : e) normalized += (normalized.empty() ? "" : "&") + k + "=" + v;
  // The joined parameters are encoded again, so each "=" and "&" inside them becomes %3D and %26.
  const std::string base = method + "&" + enc(url) + "&" + enc(normalized);
  // The key is the encoded consumer secret, "&", and the encoded token secret; an empty token
  // secret leaves a trailing "&". The signature is appended only after the base is built, so it is
  // never part of what it signs.
  args.emplace_back("oauth_signature", hmacBase64(enc(consumerSecret) + "&" + enc(tokenSecret), base));
  return args;
}


}  // namespace sandbox_test
