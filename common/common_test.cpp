/*
 * Pins down the exact behaviour of the small shared helpers: JavaScript-style numerics, random
 * generators, UTF-8 cutting, number formatting, JSON fields, the main-thread queue, the worker
 * pool and log capture. Most tests compare literal expected values, with doubles matched exactly
 * rather than within a tolerance. The concurrency tests instead check ordering and counts, with
 * worker tasks posting into a queue that the test thread drains. The log test swaps the process's
 * sink, so it has to put the earlier one back before it ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "common/format.h"
#include "common/js_math.h"
#include "common/json_util.h"
#include "common/log.h"
#include "common/rng.h"
#include "common/task_queue.h"
#include "common/thread_pool.h"
#include "common/utf8.h"
#include "tests/test_log.h"

namespace tw {
namespace {

TEST(JsMath, RoundMatchesMathRound) {
  // 0.49999999999999994 is the largest double below 0.5. Adding 0.5 to it before flooring would
  // give 1, so this case rules out that shortcut.
  struct Case {
    double in, out;
  } cases[] = {{2.5, 3}, {-2.5, -2},   {-2.51, -3},        {0.49999999999999994, 0},
               {1.5, 2}, {-0.5, -0.0}, {123456.5, 123457}, {-7.0, -7},
               {0.1, 0}};
  for (auto c : cases) EXPECT_EQ(js::round(c.in), c.out) << c.in;
  // EXPECT_EQ treats -0.0 and 0 as equal, so the table cannot prove the sign of a zero result;
  // signbit can.
  EXPECT_TRUE(std::signbit(js::round(-0.2)));
  EXPECT_TRUE(std::isnan(js::round(NAN)));
}

TEST(JsMath, IntegerOpsWrapLikeJavaScript) {
  EXPECT_EQ(js::imul(0x7fffffff, 2), -2);
  EXPECT_EQ(js::imul(-5, 12), -60);
  // The full product is 4294836225; subtracting 2^32 leaves -131071 as the signed 32-bit value.
  EXPECT_EQ(js::imul(0xffff, 0xffff), -131071);
  EXPECT_EQ(js::ushr(-1, 0), 4294967295u);
  // The bits of -8 read as unsigned are 4294967288, and half of that is 2147483644.
  EXPECT_EQ(js::ushr(-8, 1), 2147483644u);
  EXPECT_EQ(js::toInt32(4294967296.0 + 5), 5);
  EXPECT_EQ(js::toInt32(-1.9), -1);
  EXPECT_EQ(js::toInt32(2147483648.0), -2147483648);
  EXPECT_EQ(js::toUint32(-1), 4294967295u);
  EXPECT_EQ(js::shl(1, 31), INT32_MIN);
}

TEST(JsMath, Mulberry32GoldenValues) {
  // The first four outputs times 2^32, printed by Node 20 running the JavaScript definition:
  //   var t = a += 0x6D2B79F5; t = Math.imul(t ^ t >>> 15, t | 1);
  //   t ^= t + Math.imul(t ^ t >>> 7, t | 61); return ((t ^ t >>> 14) >>> 0) / 4294967296;
  // The seeds near 2^31 and 2^32 push the sums past the signed range.
  struct Case {
    uint32_t seed;
    uint32_t outputs[4];
  };
  const Case cases[] = {
      {0, {1144304738u, 1416247u, 958946056u, 627933444u}},
      {1, {2693262067u, 11749833u, 2265367787u, 4213581821u}},
      {12345, {4207900869u, 1317490944u, 2079646450u, 3513001552u}},
      {20261215, {1451340726u, 3653005263u, 652566481u, 735804199u}},
      {2147483647u, {1842962257u, 546041740u, 1654754255u, 1702490205u}},
      {4294967295u, {3850105811u, 813802916u, 3073704848u, 4054706436u}},
  };
  for (const Case& c : cases) {
    js::Mulberry32 rng(c.seed);
    for (uint32_t expected : c.outputs) {
      // Dividing a 32-bit integer by 2^32 only changes a double's exponent, so exact equality is
      // the right check here.
      EXPECT_EQ(rng.next(), expected / 4294967296.0) << "seed " << c.seed;
    }
  }
  // A long run, folded as x = x * 31 + output (mod 2^64) over 100000 outputs of seed 7, the same
  // fold done with BigInt in Node.
  js::Mulberry32 rng(7);
  uint64_t fold = 0;
  for (int i = 0; i < 100000; ++i) {
    // Multiplying by 2^32 recovers the whole 32-bit output without loss. Each step multiplies the
    // earlier sum, so a swapped pair of outputs would change the result as well as a wrong one.
    fold = fold * 31 + static_cast<uint64_t>(rng.next() * 4294967296.0);
  }
  EXPECT_EQ(fold, 882464676203183384ull);
}

TEST(Rng, FakeAndSeededAreRepeatable) {
  FakeRng fake({0.25, 0.75});
  EXPECT_EQ(fake.next(), 0.25);
  EXPECT_EQ(fake.next(), 0.75);
  EXPECT_EQ(fake.next(), 0.25);
  // The two-value script has wrapped round, so this call consumes 0.75: -10 + 0.75 * 20 = 5.
  EXPECT_EQ(fake.uniform(-10, 10), 5.0);
  SeededRng s1(7), s2(7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s1.next(), s2.next());
  FakeRng edge({0.999999999});
  // A draw just under 1 must still land on 3, the last value below the exclusive bound.
  EXPECT_EQ(edge.below(4), 3);
}

TEST(Utf8, CountsAndCutsByCodePoint) {
  const std::string s = "Olá 🚓 cidade";
  // The string takes 16 bytes, as "á" uses two and the emoji four, but it has 12 code points. The
  // emoji is therefore at index 4 in the next check.
  EXPECT_EQ(utf8::length(s), 12u);
  EXPECT_EQ(utf8::substr(s, 4, 1), "🚓");
  EXPECT_EQ(utf8::truncate(s, 3), "Olá");
  EXPECT_EQ(utf8::substr(s, 50, 2), "");
  EXPECT_EQ(utf8::encode(utf8::decode(s)), s);
  EXPECT_TRUE(utf8::isValid(s));
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  // In order: a byte UTF-8 never uses, a three-byte sequence cut short, an overlong form of "/",
  // an encoded surrogate, and a letter followed by an unfinished four-byte sequence.
  const std::string bad[] = {"\xff", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "a\xf0\x9f\x9a"};
  for (const auto& b : bad) {
    EXPECT_FALSE(utf8::isValid(b)) << b.size();
    for (char32_t cp : utf8::decode(b)) EXPECT_TRUE(cp == 0xFFFD || cp == 'a');
  }
  // Validity therefore cannot be judged by looking for U+FFFD in the decoded text.
  EXPECT_TRUE(utf8::isValid("\xef\xbf\xbd"));  // a real U+FFFD
}

TEST(Format, PtBrNumbers) {
  EXPECT_EQ(fmt::ptBr(int64_t{1250}), "1.250");
  EXPECT_EQ(fmt::ptBr(int64_t{999}), "999");
  EXPECT_EQ(fmt::ptBr(int64_t{-1234567}), "-1.234.567");
  EXPECT_EQ(fmt::ptBr(int64_t{0}), "0");
  EXPECT_EQ(fmt::ptBr(INT64_MIN), "-9.223.372.036.854.775.808");
  EXPECT_EQ(fmt::ptBr(1250.5), "1.250,5");
  EXPECT_EQ(fmt::ptBr(3.14159), "3,142");
  EXPECT_EQ(fmt::ptBr(2.0, 2, 2), "2,00");
  EXPECT_EQ(fmt::ptBr(-12000.75, 2, 2), "-12.000,75");
  EXPECT_EQ(fmt::ptBr(-0.0001), "0");
  EXPECT_EQ(fmt::fixed(16.666, 1), "16.7");
  EXPECT_EQ(fmt::fixed(-0.04, 1), "0.0");
}

TEST(Json, AbsentNullAndValueSurviveARoundTrip) {
  const auto doc = *json::parse(R"({"a": 3, "b": null, "c": "x", "d": 1.5})");
  auto a = json::read<int>(doc, "a");
  auto b = json::read<int>(doc, "b");
  auto missing = json::read<int>(doc, "zz");
  EXPECT_TRUE(a.hasValue());
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(missing.isAbsent());
  EXPECT_TRUE(json::read<int>(doc, "c").isAbsent());  // wrong type reads as absent
  EXPECT_TRUE(json::read<int>(doc, "d").isAbsent());  // fractional is not an integer
  EXPECT_TRUE(json::read<bool>(doc, "a").isAbsent());
  json::Json out = json::Json::object();
  json::write(out, "a", a);
  json::write(out, "b", b);
  json::write(out, "zz", missing);
  // The missing field leaves no key behind, while the explicit null is written out.
  EXPECT_EQ(out.dump(), R"({"a":3,"b":null})");
  EXPECT_EQ(json::getOr<std::string>(doc, "c", "?"), "x");
  EXPECT_FALSE(json::parse("{bad").has_value());
}

TEST(MainThreadQueue, RunsInArrivalOrderAndNothingAfterClose) {
  MainThreadQueue q;
  std::vector<int> seen;
  q.post([&] {
    seen.push_back(1);
    q.post([&] { seen.push_back(3); });  // lands in the next drain
  });
  q.post([&] { seen.push_back(2); });
  // A drain runs only what was queued when it began, so the nested post is not counted and 3 waits
  // behind the two tasks already taken.
  EXPECT_EQ(q.drain(), 2u);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  q.post([&] {
    seen.push_back(4);
    q.close();
  });
  q.post([&] { seen.push_back(5); });
  // The queue holds 3, 4 and 5 here. Task 4 closes it midway, so 5 is dropped although it was
  // accepted before the close.
  q.drain();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_FALSE(q.post([&] { seen.push_back(6); }));
  q.drain();
  EXPECT_EQ(seen.size(), 4u);
}

TEST(ThreadPool, WorkersReportBackThroughTheQueue) {
  MainThreadQueue q;
  std::atomic<int> posted{0};
  {
    ThreadPool pool(3, "test-pool");
    for (int i = 0; i < 50; ++i) {
      pool.submit([&] {
        // Posting comes before the increment, so once the waiting loop sees 50, every task is
        // already in the queue and the drain count is exact.
        q.post([] {});
        ++posted;
      });
    }
    while (posted < 50) std::this_thread::yield();
  }
  EXPECT_EQ(q.drain(), 50u);
}

TEST(Log, SinkCapturesTaggedLines) {
  std::vector<std::string> outer;
  const log::Sink old =
      log::setSink([&](log::Level, std::string_view t) { outer.emplace_back(t); });
  {
    test::LogCapture log;
    log::info("[GameApp] olá");
    log::warn("[Storage] falhou");
    EXPECT_EQ(log.texts(log::Level::Info), std::vector<std::string>{"[GameApp] olá"});
    EXPECT_EQ(log.texts(log::Level::Warn), std::vector<std::string>{"[Storage] falhou"});
  }
  // The sink in place before the capture gets the lines again once it ends.
  log::info("[GameApp] depois");
  // The lambda refers to the local vector, so leaving it installed would let later log lines write
  // to a destroyed object.
  log::setSink(old);
  EXPECT_EQ(outer, std::vector<std::string>{"[GameApp] depois"});
}

}  // namespace
}  // namespace tw
