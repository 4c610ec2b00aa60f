#include "parser.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cursor.h"
#include "lexer.h"

namespace zil {
namespace {

// What parsing one expression from the start of a text gives.
struct Outcome {
  bool ok = false;
  std::string rest;      // ok: the text from the first token after the expression
  std::string shape;     // ok: the structure kept for the key model (see describe)
  std::string leftover;  // ok: the text of the first token left unread in a group, or ""
  std::string message;   // failed: the message
  std::string at;        // failed: the text the error span covers, or "<call site>"
  std::uint32_t error_token = kCallSite;
};

std::string covered(const LexedSource& source, std::string_view text, std::uint32_t begin,
                    std::uint32_t end) {
  std::uint32_t from = source.ranges[begin].begin;
  return std::string(text.substr(from, source.ranges[end - 1].end - from));
}

// The kept structure: a form, the text it covers in backquotes, its children.
std::string describe(const Expr& e, const LexedSource& source, std::string_view text) {
  static const char* const kNames[] = {"lit", "group", "array", "neg", "deref", "not", "other"};
  std::string out = kNames[static_cast<int>(e.form)];
  out += "`" + covered(source, text, e.begin, e.end) + "`";
  if (e.form == ExprForm::Literal) out += "=" + covered(source, text, e.token, e.token + 1);
  if (e.children.empty()) return out;
  out += "(";
  for (std::size_t i = 0; i < e.children.size(); ++i) {
    if (i != 0) out += ", ";
    out += describe(e.children[i], source, text);
  }
  return out + ")";
}

std::string span_text(const LexedSource& source, std::string_view text, std::uint32_t start,
                      std::uint32_t end) {
  if (start == kCallSite) return "<call site>";
  SourceRange r = source.span(start, end);
  return std::string(text.substr(r.begin, r.end - r.begin));
}

Outcome run(std::string_view text) {
  Outcome out;
  LexResult lexed = lex(text);
  EXPECT_TRUE(lexed.ok()) << lexed.error().message;
  if (!lexed.ok()) return out;
  const LexedSource& source = *lexed;
  ParseContext ctx(source.tokens);
  Cursor c(source.tokens);
  Result<Expr> expr = parse_expr(ctx, c);
  if (!expr) {
    out.message = expr.error().message;
    out.at = span_text(source, text, expr.error().start, expr.error().end);
    out.error_token = expr.error().start;
    return out;
  }
  out.ok = true;
  out.rest = c.eof() ? "" : std::string(text.substr(source.ranges[c.pos()].begin));
  out.shape = describe(*expr, source, text);
  if (ctx.leftover != kCallSite) out.leftover = span_text(source, text, ctx.leftover, ctx.leftover);
  return out;
}

// Test notation for invisible groups: `^` and `~` stand for the lexer's
// "\xE2\x9F\xA6" and "\xE2\x9F\xA7" (U+27E6, U+27E7), kept out of the literals
// so the sources stay ASCII.
std::string groups(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == '^') {
      out += "\xE2\x9F\xA6";
    } else if (ch == '~') {
      out += "\xE2\x9F\xA7";
    } else {
      out += ch;
    }
  }
  return out;
}

struct EndCase {
  const char* text;
  const char* rest;
};

// Each text parses as one expression with `rest` after it, no token left in a group.
template <std::size_t N>
void expect_ends(const EndCase (&cases)[N]) {
  for (const EndCase& test : cases) {
    SCOPED_TRACE(test.text);
    Outcome got = run(test.text);
    ASSERT_TRUE(got.ok) << got.message << " at " << got.at;
    EXPECT_EQ(got.rest, test.rest);
    EXPECT_EQ(got.leftover, "");
  }
}

// Where one expression of a map or set body ends: what follows it is the rest.
TEST(ParseExpr, EndsWhereTheExpressionEnds) {
  const EndCase cases[] = {
      // Commas inside closures, generic arguments and casts do not end the expression.
      {"|a, b| a + b, 2", ", 2"},
      {"f::<A, B>(x) => 1", "=> 1"},
      {"x as HashMap<K, V>, y", ", y"},
      {"a < b, c > d", ", c > d"},
      {"Vec::<Vec<u8>>::new() => 1", "=> 1"},
      {"f::<Vec<Vec<u8>>>(), 1", ", 1"},
      {"x as Vec<u8>>= y, 1", ", 1"},
      {"x as u8 >= 1 => 2", "=> 2"},
      {"x as u8 <= 1 => 2", "=> 2"},
      {"x as u8 + 1 => 2", "=> 2"},
      {"a >> b >>= c, 1", ", 1"},
      {"a >= b => c", "=> c"},
      {"x => y", "=> y"},
      {"x = y = z, 1", ", 1"},
      {"a += 1 << 2, 3", ", 3"},
      {"a && b || c & d | e ^ f << 1 % 2, 3", ", 3"},
      {"f(|a, b| a + b, c), 1", ", 1"},
      // Closures.
      {"|| 5, 1", ", 1"},
      {"|x: u8, (a, b): (u8, u8)| x + a + b, 1", ", 1"},
      {"|x| -> Vec<u8> { vec![x] }, 1", ", 1"},
      {"|a| |b| a + b, 1", ", 1"},
      {"move || x, 1", ", 1"},
      {"async move |x| x, 1", ", 1"},
      {"|&x, mut y, S { a, .. }, [first, .., last], (A | B), _: T| 0, 1", ", 1"},
      // Paths, qualified paths, macros.
      {"<T as Trait>::f(x), 1", ", 1"},
      {"<Vec<u8>>::new(), 1", ", 1"},
      {"::std::mem::size_of::<u8>(), 1", ", 1"},
      {"Self::X, super::Y", ", super::Y"},
      {"crate::X => self.x", "=> self.x"},
      {"vec![1, 2], 1", ", 1"},
      {"m! { a, b } => 1", "=> 1"},
      {"m!(a => b, ,) => 1", "=> 1"},
      // Struct literals, and blocks where a struct literal cannot stand.
      {"S { a, b: 1, ..d } => 2", "=> 2"},
      {"S::<T> {} => 2", "=> 2"},
      {"S { 0: x, #[cfg(a)] y } => 2", "=> 2"},
      {"if a == S { 1 } else { 2 } => 3", "=> 3"},
      {"if (S { a: 1 }).a {} else {}, 1", ", 1"},
      {"if let Some(x) = y && z { 1 } else if w { 2 } else { 3 }, 4", ", 4"},
      {"while x < y {}, 1", ", 1"},
      {"while let Some(x) = it.next() {}, 1", ", 1"},
      {"for (i, x) in v.iter().enumerate() {} => 1", "=> 1"},
      {"for x in 0.. {}, 1", ", 1"},
      {"match x { Some(y) if y > 0 => y, _ => 0 }, 1", ", 1"},
      {"match x { A | B => {} C => if c {} else {} | D => m! {} E => 1 }, 2", ", 2"},
      {"match x { 0..=9 | 20.. => 1, -5 => 2, 'a'..='z' => 3, n @ 1..=3 => 4, "
       "Foo::Bar(ref mut y, _) => 5, Foo::Baz { a: 0, .. } => 6, &[a, ref b @ ..] => 7, "
       "<T as Tr>::C => 8, m!() => 9, }, 1",
       ", 1"},
      // Ranges: the end is absent before `,`, `=>` and the end of a group.
      {".., 1", ", 1"},
      {"..=5 => 1", "=> 1"},
      {"a.. => 1", "=> 1"},
      {"..b, 1", ", 1"},
      {"a..b, 1", ", 1"},
      {"a..=b, 1", ", 1"},
      {"f(a..), 1", ", 1"},
      {"x = a..b || c, 1", ", 1"},
      {"a..b = c", "= c"},
      {"a.. ^ b", "^ b"},
      // Blocks, labels and jumps.
      {"'a: loop { break 'a 1; }, 1", ", 1"},
      {"'a: { 1 } => 2", "=> 2"},
      {"break 'a 1, 2", ", 2"},
      {"break, 1", ", 1"},
      {"continue 'a, 1", ", 1"},
      {"return, 1", ", 1"},
      {"return x + 1, 1", ", 1"},
      {"unsafe { x }, 1", ", 1"},
      {"const { 1 }, 1", ", 1"},
      {"async move { x }, 1", ", 1"},
      {"loop {}, 1", ", 1"},
      {"if a { 1 } else { 2 } + 1, 3", ", 3"},
      // Prefix and postfix operators.
      {"&raw const x, 1", ", 1"},
      {"&raw mut x, 1", ", 1"},
      {"&&x, 1", ", 1"},
      {"&mut x, 1", ", 1"},
      {"&.., 1", ", 1"},
      {"x.0.1, 1", ", 1"},
      {"a?.b, 1", ", 1"},
      {"x.await?.y::<T>(z)[0], 1", ", 1"},
      {"-x.len(), 1", ", 1"},
      {"_ = 5, 1", ", 1"},
      // Types after `as` and in generic arguments.
      {"x as fn(u8) -> u8, 1", ", 1"},
      {"x as &'a mut [u8; 4], 1", ", 1"},
      {"x as *const dyn Fn(u8) -> u8, 1", ", 1"},
      {"x as _, 1", ", 1"},
      {"f::<Box<dyn Fn(&u8) -> bool + Send + 'static>>(), 1", ", 1"},
      {"f::<{ N + 1 }, -1, 'a, Item = u8, I<'b>: Clone>(), 1", ", 1"},
      {"f::<for<'a> fn(&'a u8), impl Iterator<Item = (u8, [u8])> + use<'a>, !>(), 1", ", 1"},
      {"f::<<T as Tr>::A, ::std::X, *mut T, (), (u8,)>(), 1", ", 1"},
      // Key-like expressions and attributes.
      {"-1i8 => 1", "=> 1"},
      {"[1, 2u8] => 1", "=> 1"},
      {"*b\"ab\" => 1", "=> 1"},
      {"!true => 1", "=> 1"},
      {"#[doc = \"x\"] \"a\" => 1", "=> 1"},
      {"#[a] #[b] x + #[c] y, 1", ", 1"},
      {"(a, b), (), (a,)", ", (), (a,)"},
      {"a, b", ", b"},
  };
  expect_ends(cases);
}

// Forms that rustc's parser reads behind a feature gate (or reads and then
// refuses with a message of its own) are read too, so that rustc's own
// diagnostic speaks on stable and the expansion builds with the feature on.
TEST(ParseExpr, ReadsTheFormsRustcParsesBehindAFeatureGate) {
  const EndCase cases[] = {
      // Expressions.
      {"try { 1 }, 1", ", 1"},
      {"try { 1 }?.f(), 1", ", 1"},
      {"try bikeshed Option<u8> { 1 }, 1", ", 1"},
      {"yield, 1", ", 1"},
      {"yield 1 + 2, 1", ", 1"},
      {"yield yield 1, 1", ", 1"},
      {"become f(x) + 1, 1", ", 1"},
      {"do yeet, 1", ", 1"},
      {"do yeet 1 + 2, 1", ", 1"},
      {"return try { 1 }, 1", ", 1"},
      {"a..yield, 1", ", 1"},
      {"builtin # offset_of(S, f.0), 1", ", 1"},
      {"builtin # type_ascribe(x, Vec<u8>) + 1, 1", ", 1"},
      {"builtin # offset_of[S, f]", "# offset_of[S, f]"},  // no such form: a path
      {"gen { yield 1; }, 1", ", 1"},
      {"gen move { 1 }, 1", ", 1"},
      {"async gen { 1 }, 1", ", 1"},
      {"async gen move { 1 }, 1", ", 1"},
      {"async use { 1 }, 1", ", 1"},
      {"x.use, 1", ", 1"},
      {"x.yield.f(), 1", ", 1"},
      {"x.match { _ => 1 }.f(), 1", ", 1"},
      {"&pin mut x, 1", ", 1"},
      {"&pin const x, 1", ", 1"},
      // Closures: every prefix, in rustc's order.
      {"static || 1, 1", ", 1"},
      {"static move |x| x, 1", ", 1"},
      {"static async move || 1, 1", ", 1"},
      {"static gen || 1, 1", ", 1"},
      {"const || 1, 1", ", 1"},
      {"const move |x| x, 1", ", 1"},
      {"const static || 1, 1", ", 1"},
      {"use || x, 1", ", 1"},
      {"async use || x, 1", ", 1"},
      {"async gen move || 1, 1", ", 1"},
      {"for<'a> |x: &'a u8| x, 1", ", 1"},
      {"for<> || 1, 1", ", 1"},
      {"for<'a> const static async move |x: &'a u8| x, 1", ", 1"},
      // Match arms: `try` blocks and postfix `match` are block-like.
      {"match x { _ => try { 1 } _ => x.match { _ => 2 } _ => 3 }, 1", ", 1"},
      // Types.
      {"x as unsafe<'a> &'a u8, 1", ", 1"},
      {"x as &pin mut u8, 1", ", 1"},
      {"x as &'a pin const u8, 1", ", 1"},
      {"x as typeof(1 + 1), 1", ", 1"},
      {"x as impl [const] Tr, 1", ", 1"},
      {"f::<impl [const] Tr + ~const Tr + const Tr>(), 1", ", 1"},
      {"f::<impl for<'a> [const] async ?Tr + !Send>(), 1", ", 1"},
      {"f::<Box<dyn !Send>>(), 1", ", 1"},
      {"f::<const { N + 1 }>(), 1", ", 1"},
      {"x as safe extern \"C\" fn(), 1", ", 1"},
      {"x as safe, 1", ", 1"},
      {"f::<impl Tr<f(..): Send>, T::f(..), <T as Tr>::f(..)>(), 1", ", 1"},
      // Patterns.
      {"|box x| x, 1", ", 1"},
      {"|box (a, box b)| a, 1", ", 1"},
      {"match x { ! }, 1", ", 1"},
      {"match x { Some(!), None => 1, Ok(!) if y }, 1", ", 1"},
      {"match x { Some(!) | None => 1, [.., !] => 2 }, 1", ", 1"},
      {"match x { const { 1 } => 1, const { 2 }..=5 => 2 }, 1", ", 1"},
      {"match x { Some(y if y > 0) => 1, (a if a, b) => 2, S { a: b if b } => 3 }, 1", ", 1"},
      {"|mut ref x, mut ref mut y, ref pin mut z, ref pin const w| 0, 1", ", 1"},
      {"match x { S { box a, mut ref b } => 1, &pin mut (a, b) => 2, &pin const c => 3 }, 1",
       ", 1"},
  };
  expect_ends(cases);
}

struct ShapeCase {
  const char* text;
  const char* shape;
};

// The structure the key model reads: literals, invisible groups, arrays and the
// three prefix operators; everything else is `other` without children.
TEST(ParseExpr, KeepsTheStructureKeysNeed) {
  const ShapeCase cases[] = {
      {"1i8", "lit`1i8`=1i8"},
      {"true", "lit`true`=true"},
      {"1.5", "lit`1.5`=1.5"},
      {"-1i8", "neg`-1i8`(lit`1i8`=1i8)"},
      {"- -1i8", "neg`- -1i8`(neg`-1i8`(lit`1i8`=1i8))"},
      {"^-1i8~", "group`-1i8`(neg`-1i8`(lit`1i8`=1i8))"},
      {"-^5i8~", "neg`-^5i8`(group`5i8`(lit`5i8`=5i8))"},
      {"*b\"ab\"", "deref`*b\"ab\"`(lit`b\"ab\"`=b\"ab\")"},
      {"*^b\"ab\"~", "deref`*^b\"ab\"`(group`b\"ab\"`(lit`b\"ab\"`=b\"ab\"))"},
      {"!true", "not`!true`(lit`true`=true)"},
      {"[1, 2u8, ^3~]", "array`[1, 2u8, ^3~]`(lit`1`=1, lit`2u8`=2u8, group`3`(lit`3`=3))"},
      {"[-1,]", "array`[-1,]`(neg`-1`(lit`1`=1))"},
      {"[]", "array`[]`"},
      {"-[1]", "neg`-[1]`(array`[1]`(lit`1`=1))"},
      {"#[doc = \"x\"] \"a\"", "lit`#[doc = \"x\"] \"a\"`=\"a\""},
      {"#[a] -1i8", "neg`#[a] -1i8`(lit`1i8`=1i8)"},
      {"- #[a] 1i8", "neg`- #[a] 1i8`(lit`#[a] 1i8`=1i8)"},
      {"-x.len()", "neg`-x.len()`(other`x.len()`)"},
      {"[1; 4]", "other`[1; 4]`"},
      {"-a + b", "other`-a + b`"},
      {"-1i8 as u8", "other`-1i8 as u8`"},
      {"(\"a\")", "other`(\"a\")`"},
      {"&b\"ab\"", "other`&b\"ab\"`"},
      {"^1~ + 1", "other`1~ + 1`"},
      {"[1, 2].len()", "other`[1, 2].len()`"},
      {"^Vec<u8>~::new()", "other`Vec<u8>~::new()`"},
  };
  for (const ShapeCase& test : cases) {
    SCOPED_TRACE(test.text);
    Outcome got = run(groups(test.text));
    ASSERT_TRUE(got.ok) << got.message << " at " << got.at;
    EXPECT_EQ(got.rest, "");
    EXPECT_EQ(got.shape, groups(test.shape));
  }
}

struct ErrorCase {
  const char* text;
  const char* message;
  const char* at;
};

// Each text fails with `message` on the text `at`.
template <std::size_t N>
void expect_errors(const ErrorCase (&cases)[N]) {
  for (const ErrorCase& test : cases) {
    SCOPED_TRACE(test.text);
    Outcome got = run(test.text);
    ASSERT_FALSE(got.ok) << "parsed up to: " << got.rest;
    EXPECT_EQ(got.message, test.message);
    EXPECT_EQ(got.at, test.at);
  }
}

TEST(ParseExpr, ReportsTheFirstErrorOnTheTokenAtFault) {
  constexpr const char* kExpr = "expected an expression";
  constexpr const char* kEnd = "unexpected end of input, expected an expression";
  constexpr const char* kComma = "expected `,`";
  const ErrorCase cases[] = {
      {",", kExpr, ","},
      {"1 + => 2", kExpr, "="},
      {"else", kExpr, "else"},
      {"", kEnd, "<call site>"},
      {"1 +", kEnd, "<call site>"},
      {"&raw const", kEnd, "<call site>"},
      {"(1 + )", kEnd, ")"},
      {"f(a, [b, -])", kEnd, "]"},
      {"a[]", kEnd, "]"},
      {"f(a b)", kComma, "b"},
      {"(a b)", kComma, "b"},
      {"[1 2]", kComma, "2"},
      {"S { a: 1 b }", kComma, "b"},
      {"|a b| a", kComma, "b"},
      {"f::<A B>()", kComma, "B"},
      {"match x { _ => 1 _ => 2 }", kComma, "_"},
      {"match x { _ 1 }", "expected `=>`", "1"},
      {"match S { a: 1 } {}", "expected `=>`", ":"},
      {"match x { 1 | => 2 }", "expected a pattern", "="},
      {"if x 1", "expected `{`", "1"},
      {"if x {} else 1", "expected `{`", "1"},
      {"|x| -> u8 x", "expected `{`", "x"},
      {"for x v {}", "expected `in`", "v"},
      {"if let x y {}", "expected `=`", "y"},
      {"x as", "unexpected end of input, expected a type", "<call site>"},
      {"x as 1", "expected a type", "1"},
      {"f::<u8", "unexpected end of input, expected `>`", "<call site>"},
      {"|x", "unexpected end of input, expected `|`", "<call site>"},
      {"x.", "unexpected end of input, expected identifier", "<call site>"},
      {"x.match", "expected identifier", "match"},
      {"S { 0 }", "unexpected end of input, expected `:`", "}"},
      {"m!x", "expected `(`, `[` or `{`", "x"},
      {"'a: 1", "expected a loop or block after a label", "1"},
      {"async x", "expected `{` or `|`", "x"},
      {"#!(x)", "expected `[`", "!"},
      {"a < b < c", "comparison operators cannot be chained", "<"},
      {"..=", "inclusive range with no end", "..="},
      {"a..=, 1", "inclusive range with no end", "..="},
  };
  expect_errors(cases);
}

// Near the new forms, what is no such form keeps its message.
TEST(ParseExpr, KeywordsOfTheNewFormsAloneKeepTheirErrors) {
  const ErrorCase cases[] = {
      {"try x", "expected an expression", "try"},
      {"static x", "expected an expression", "static"},
      {"static move x", "expected `|`", "x"},
      {"const x", "expected `{`", "x"},
      {"use x", "expected an expression", "use"},
      {"do x", "expected an expression", "do"},
      {"become", "unexpected end of input, expected an expression", "<call site>"},
      {"try bikeshed u8 1", "expected `{`", "1"},
      {"async gen x", "expected `{` or `|`", "x"},
      {"x.match", "expected identifier", "match"},
      {"for<'a> x", "expected `|`", "x"},
  };
  expect_errors(cases);
}

// `async`, `dyn` and `try` are names in a 2015 crate. Where the next token
// may follow a name and cannot start the keyword's form, the value is a name.
TEST(ParseExpr, ReadsAsyncDynAndTryAsNamesWhereNoKeywordFormCanStart) {
  const EndCase cases[] = {
      {"dyn, 1", ", 1"},
      {"dyn + 1, 2", ", 2"},
      {"dyn as u8 => 1", "=> 1"},
      {"dyn < x, 1", ", 1"},
      {"dyn::m::f::<u8>(), 1", ", 1"},
      {"dyn { a: 1 }.a, 2", ", 2"},
      {"&dyn, 1", ", 1"},
      {"return dyn, 1", ", 1"},
      {"f(dyn, async, try), 1", ", 1"},
      {"try!(f()?) + 1, 2", ", 2"},
      {"try::X => 1", "=> 1"},
      {"async(1) * 2, 3", ", 3"},
      {"async!() => 1", "=> 1"},
      {"x.try() + x.async + x.dyn, 1", ", 1"},
      {"S { async: 1, dyn: 2, try: 3 }, 4", ", 4"},
      {"|try| try + 1, 2", ", 2"},
      {"m::async::dyn::try, 1", ", 1"},
      // The keyword forms themselves.
      {"async { x }, 1", ", 1"},
      {"async |x| x, 1", ", 1"},
      {"try { 1 }, 1", ", 1"},
      {"x as &dyn Tr, 1", ", 1"},
  };
  expect_ends(cases);
}

// Where the next token can start the keyword's form, or cannot follow a
// name, the word stays a keyword with its error (as rustc reports it in a
// later edition, and as the 2015 reading fails too).
TEST(ParseExpr, AsyncDynAndTryBeforeTheirFormsStayKeywords) {
  constexpr const char* kExpr = "expected an expression";
  const ErrorCase cases[] = {
      {"dyn Tr", kExpr, "dyn"},
      {"dyn ?Sized", kExpr, "dyn"},
      {"dyn 'a", kExpr, "dyn"},
      {"dyn (Tr)", kExpr, "dyn"},
      {"dyn 1", kExpr, "dyn"},
      {"try 1", kExpr, "try"},
      {"try bikeshed", "unexpected end of input, expected a type", "<call site>"},
      {"async 1", "expected `{` or `|`", "1"},
      {"async move", "unexpected end of input, expected `{` or `|`", "<call site>"},
  };
  expect_errors(cases);
}

// A `<` after a cast type's path opens generic arguments, as in rustc; when
// they fail, the error is rustc's, on the `<` (or `<<`), not the type's.
TEST(ParseExpr, CastThenLessThanReportsOnTheLessThan) {
  constexpr const char* kCompare =
      "`<` is interpreted as a start of generic arguments for `u8`, not a comparison";
  const ErrorCase cases[] = {
      {"a as u8 < b", kCompare, "<"},
      {"(a as u8 < b, 1)", kCompare, "<"},
      {"a as u8 < b + 1", kCompare, "<"},
      {"a as u8 << b", "`<<` is interpreted as a start of generic arguments for `u8`, not a shift",
       "<<"},
      {"a as ::std::vec::Vec<u8 < b",
       "`<` is interpreted as a start of generic arguments for `::std::vec::Vec`, not a "
       "comparison",
       "<"},
      // The type does not start with a path: its own error.
      {"a as &u8 < b", "unexpected end of input, expected `>`", "<call site>"},
      {"a as (u8) < b < c", "comparison operators cannot be chained", "<"},
  };
  expect_errors(cases);
  // Generic arguments that do parse make a type, as in rustc, and a `<` after
  // no path compares.
  EXPECT_EQ(run("a as u8 < b > 1").rest, "1");
  EXPECT_EQ(run("a as [u8] < b").rest, "");
}

// The end of a group's contents is reported on the group's Close token.
TEST(ParseExpr, EndOfAGroupIsItsCloseToken) {
  LexResult lexed = lex("f(1 +)");
  ASSERT_TRUE(lexed.ok());
  const TokenBuffer& tokens = lexed->tokens;
  ParseContext ctx(tokens);
  Cursor c(tokens);
  Result<Expr> expr = parse_expr(ctx, c);
  ASSERT_FALSE(expr.ok());
  EXPECT_EQ(expr.error().message, "unexpected end of input, expected an expression");
  EXPECT_EQ(expr.error().start, 4u);
  EXPECT_EQ(expr.error().end, 4u);
  EXPECT_EQ(tokens[4].kind, TokenKind::Close);
  EXPECT_EQ(tokens[4].partner, 1u);
}

struct LeftoverCase {
  const char* text;
  const char* leftover;
};

// Tokens left in a group parsed only in part are recorded, first one only, and
// the parse goes on.
TEST(ParseExpr, RecordsTheFirstLeftoverToken) {
  const LeftoverCase cases[] = {
      {"a[i j]", "j"},
      {"[x; N M]", "M"},
      {"^1 2~", "2"},
      {"S { ..base x }", "x"},
      {"f(a)[0 1] + g[2 3]", "1"},
      {"x as [u8; 3 4]", "4"},
      {"a[i]", ""},
  };
  for (const LeftoverCase& test : cases) {
    SCOPED_TRACE(test.text);
    Outcome got = run(groups(test.text));
    ASSERT_TRUE(got.ok) << got.message << " at " << got.at;
    EXPECT_EQ(got.rest, "");
    EXPECT_EQ(got.leftover, test.leftover);
  }
}

std::string repeat(std::string_view piece, int count) {
  std::string out;
  out.reserve(piece.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

constexpr int kDeep = 100000;
constexpr const char* kTooDeep = "expression nests too deeply for zil's parser";

struct DeepCase {
  const char* name;
  std::string text;
};

// Hostile nesting meets the parser's stack bound, never the end of the stack;
// the level it stops at depends on the build's frame sizes.
TEST(ParseExpr, DeepNestingFailsCleanly) {
  const DeepCase cases[] = {
      {"parens", repeat("(", kDeep) + "x" + repeat(")", kDeep)},
      {"brackets", repeat("[", kDeep) + repeat("]", kDeep)},
      {"invisible groups", groups(repeat("^", kDeep) + "1" + repeat("~", kDeep))},
      {"minus", repeat("-", kDeep) + "1i8"},
      {"not", repeat("!", kDeep) + "x"},
      {"deref", repeat("* ", kDeep) + "x"},
      {"borrows", repeat("&", kDeep) + "x"},
      {"prefix ranges", repeat(".. ", kDeep) + "x"},
      {"closures", repeat("|x| ", kDeep) + "x"},
      {"if conditions", repeat("if ", kDeep) + "x" + repeat(" {}", kDeep)},
      {"reference types", "x as " + repeat("&", kDeep) + "u8"},
      {"generic types", "x as " + repeat("V<", kDeep) + "u8" + repeat(">", kDeep)},
      {"parenthesized bounds", "x as &dyn " + repeat("(", kDeep) + "Tr" + repeat(")", kDeep)},
      {"reference patterns", "|" + repeat("&", kDeep) + "x| x"},
      {"tuple patterns", "|" + repeat("(", kDeep) + "x" + repeat(")", kDeep) + "| x"},
  };
  for (const DeepCase& test : cases) {
    SCOPED_TRACE(test.name);
    Outcome got = run(test.text);
    ASSERT_FALSE(got.ok);
    EXPECT_EQ(got.message, kTooDeep);
  }
}

// Long chains at one level are loops: they parse, whatever their length.
TEST(ParseExpr, LongChainsAtOneLevelParse) {
  const std::string cases[] = {
      "1" + repeat(" + 1", kDeep),
      "a" + repeat(" = a", kDeep),
      "a" + repeat(".b", kDeep),
      "a" + repeat(".f()?[0]", kDeep),
      "x" + repeat(" as u8", kDeep),
      "if a {}" + repeat(" else if a {}", kDeep) + " else {}",
      "match x { " + repeat("A | ", kDeep) + "B => 1 }",
      "x as A" + repeat("::A", kDeep),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 24));
    Outcome got = run(text);
    ASSERT_TRUE(got.ok) << got.message;
    EXPECT_EQ(got.rest, "");
  }
}

// The deepest nesting of each kind that the bounds scan lets through parses
// within the parser's own stack bound (kMaxParserStack):
// the scan's error is always the one a user sees.
TEST(ParseExpr, NestingUpToTheBudgetParses) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's frames are several times larger than those of the
  // optimised engine the costs are measured on, so its own guard fires first.
  GTEST_SKIP() << "stack costs are measured on the optimised build";
#endif
  const int parens = static_cast<int>(kNestingBudget / NestingCost::kParen);
  const int prefixes = static_cast<int>(kNestingBudget / NestingCost::kPrefix);
  const int calls = static_cast<int>(kNestingBudget / NestingCost::kCall);
  const int methods = static_cast<int>(kNestingBudget / NestingCost::kMethodArgs);
  const int indexes = static_cast<int>(kNestingBudget / NestingCost::kIndex);
  const int borrows = static_cast<int>(kNestingBudget / NestingCost::kBorrow);
  const int closures = static_cast<int>(kNestingBudget / NestingCost::kClosure);
  const int brackets = static_cast<int>(kNestingBudget / NestingCost::kBracket);
  const int ranges = static_cast<int>(kNestingBudget / (NestingCost::kParen + NestingCost::kRange));
  const std::string cases[] = {
      repeat("(", parens) + "x" + repeat(")", parens),
      repeat("[", brackets) + "x" + repeat("]", brackets),
      repeat("-", prefixes) + "1i8",
      repeat("* ", prefixes) + "x",
      repeat("&", borrows) + "x",
      repeat("f(", calls) + "x" + repeat(")", calls),
      repeat("x.f(", methods) + "x" + repeat(")", methods),
      repeat("a[", indexes) + "x" + repeat("]", indexes),
      repeat("|x| ", closures) + "x",
      repeat("(..", ranges) + "x" + repeat(")", ranges),
      "x as " + repeat("&", borrows) + "u8",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 12));
    Outcome got = run(text);
    ASSERT_TRUE(got.ok) << got.message;
    EXPECT_EQ(got.rest, "");
  }
}

}  // namespace
}  // namespace zil
