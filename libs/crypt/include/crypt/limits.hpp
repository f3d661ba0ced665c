#pragma once

#include <cstddef>

namespace quill::crypt {

// Password bytes used by revisions 2 to 4 (and RC4 / AES-128 encryption).
inline constexpr std::size_t MAX_PASSWORD_BYTES_R4 = 32;
// Prepared password bytes used by revisions 5 and 6 (and AES-256 encryption).
inline constexpr std::size_t MAX_PASSWORD_BYTES_R6 = 127;
// Rounds of the revision 6 password hash before its stop rule may end it.
inline constexpr unsigned MIN_HASH_ROUNDS = 64;
// The stop rule always holds by this round (the last byte of E is at most
// 255 = round - 32), so the hash never runs longer.
inline constexpr unsigned MAX_HASH_ROUNDS = 287;
// Extra MD5 passes in the revision 3-4 key derivations.
inline constexpr int MD5_KEY_PASSES = 50;
// Extra RC4 passes in the revision 3-4 /U and /O computations.
inline constexpr int RC4_EXTRA_PASSES = 19;

}  // namespace quill::crypt
