/*
 * Tests the tokens and the key file through TokenSigner's public methods, with one set of claims.
 * They cover a round trip with its expiry edge, texts that must fail and the result each one gets,
 * and a key file that is created, read again and then cut short. Times are plain numbers, so no
 * test waits for a clock.
 */
#include "server/identity_token.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace tw::server {
namespace {

const IdentityClaims kAna{"u-1", "ana@example.com", "Ana", 1000, 1000 + 3600000};

TEST(IdentityToken, SignedClaimsComeBackUntilTheyExpire) {
  const TokenSigner signer = TokenSigner::generate();
  const std::string token = signer.sign(kAna);
  IdentityClaims read;
  EXPECT_EQ(signer.verify(token, 2000, &read), TokenCheck::kValid);
  EXPECT_EQ(read, kAna);
  // kAna expires at 1000 + 3600000 = 3601000, so 3600999 still passes and 3601000 does not.
  EXPECT_EQ(signer.verify(token, kAna.expiresMs - 1), TokenCheck::kValid);
  EXPECT_EQ(signer.verify(token, kAna.expiresMs), TokenCheck::kExpired);
}

TEST(IdentityToken, ForgeriesAreRefused) {
  const TokenSigner signer = TokenSigner::generate();
  const std::string token = signer.sign(kAna);
  const size_t dot = token.find('.');
  // Claims of someone else under Ana's signature, a token of another key, and broken texts.
  const std::string otherClaims = signer.sign({"u-2", "bia@example.com", "Bia", 1000, 9999999});
  const std::string swapped = otherClaims.substr(0, otherClaims.find('.')) + token.substr(dot);
  const std::string foreign = TokenSigner::generate().sign(kAna);
  std::string flipped = token;
  // A character near the front of the signature: all its bits count, so the text still decodes and
  // only the signature check can fail. The last character has spare bits, and changing it might
  // give kMalformed instead.
  flipped[dot + 3] = flipped[dot + 3] == 'A' ? 'B' : 'A';
  struct Case {
    std::string text;
    TokenCheck check;
  };
  for (const Case& c :
       {Case{swapped, TokenCheck::kBadSignature}, Case{foreign, TokenCheck::kBadSignature},
        Case{flipped, TokenCheck::kBadSignature}, Case{"", TokenCheck::kMalformed},
        Case{"abc", TokenCheck::kMalformed}, Case{token + ".x", TokenCheck::kMalformed},
        Case{token.substr(0, dot) + ".!!", TokenCheck::kMalformed}}) {
    EXPECT_EQ(signer.verify(c.text, 2000), c.check) << c.text;
  }
}

TEST(IdentityToken, KeyFileIsCreatedPrivateAndReadBack) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tw_token_key_" + std::to_string(::getpid()));
  // A key left there by an earlier run would be read instead of created.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "key").string();
  const auto first = TokenSigner::loadOrCreate(path);
  ASSERT_TRUE(first);
  const auto perms = std::filesystem::status(path).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto again = TokenSigner::loadOrCreate(path);
  ASSERT_TRUE(again);
  // A token of the first start is good after a restart.
  EXPECT_EQ(again->verify(first->sign(kAna), 2000), TokenCheck::kValid);
  // 10 bytes instead of 64: the file is refused, not replaced by a new key.
  std::filesystem::resize_file(path, 10);
  EXPECT_FALSE(TokenSigner::loadOrCreate(path));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tw::server
