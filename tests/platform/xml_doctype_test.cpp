// The document type declaration of an XML document is read for its form: each declaration of its
// internal subset by its grammar. Each case below is judged as a full XML 1.0 parser judges it
// (xmllint's verdict for every text, taken once and written down here; for an undeclared
// parameter entity, where xmllint refuses any reference before the internal subset's first
// one, the rule as XML states it, which a second parser follows); a text that is refused names
// what is wrong and at which byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/xml/xml.h"

namespace {

// One text and the verdict the parser must give on it. Both tables and the nesting test build it
// by brace initialisation in the order text, reason, so swapping or inserting a member changes
// what the rows mean.
struct Case {
  // Owned by the case, since the nesting test joins its texts together at run time. Offsets in the
  // expected messages count the bytes of this string after C++ escapes are resolved: \" and \t are
  // one byte each.
  std::string text;
  // The whole expected message, byte offset included. The case only points at it and never frees
  // it, so the characters must outlive the case: a literal does, and so does a string that the
  // caller keeps. It must not be null, because its first character is read to decide the verdict.
  const char* why;  // "" when it loads
};

// Loads the text into a document of its own, so no case sees what an earlier one left behind, and
// compares the result in four ways: returned verdict, message, outcome and root element. It uses
// only EXPECT checks, so one wrong answer hides neither the other answers for the same text nor
// the cases that follow it.
void expectJudged(const Case& c) {
  // The checks below sit on the same few lines for each case, so a failure alone would not tell
  // which text caused it; the trace adds the text to the report. For the nesting test that is
  // about two million characters.
  SCOPED_TRACE(c.text);
  platform::xml::Document document;
  // The expected verdict is derived from the reason instead of being stored beside it, so a row
  // cannot contradict itself by giving an error for a text that should load.
  const bool loads = *c.why == '\0';
  EXPECT_EQ(document.loadText(c.text), loads);
  // This holds for both verdicts: a refused text must give exactly this message, and a text that
  // loads must leave no message at all. A right refusal with a wrong byte offset fails here.
  EXPECT_EQ(document.loadError(), c.why);
  // A refusal has to be classed as a fault in the text's form. A text refused with the right
  // message but under another outcome still fails.
  EXPECT_EQ(document.loadOutcome(),
            loads ? platform::xml::Document::LoadOutcome::Loaded : platform::xml::Document::LoadOutcome::NotWellFormed);
  // The branch follows the expected verdict, not the one loadText returned. The root is looked at
  // only where a document is due.
  if (loads) {
    // Shows that reading went on past the document type declaration to the element after it. Each
    // text that is to load must therefore have a root named a, whatever its declarations name.
    EXPECT_EQ(document.documentElement().name(), "a");
  }
}

// Offsets count from zero, and "<!DOCTYPE a [" takes 13 bytes, so the first declaration starts at
// byte 13. In <!ELEMENT a (b|)> the closing parenthesis is 15 bytes further on, which gives byte
// 28. The offset names the place where the grammar stops fitting: for a missing blank it is the
// character that stands in the blank's place (a(b) at 24), for an unknown keyword the start of the
// word (EMPTYX at 25), and for a surplus word that word (the second EMPTY at 31).
TEST(XmlDocumentType, EachDeclarationIsReadByItsGrammar) {
  // Rows that load matter as much as refusals, because they mark where form ends and validity
  // begins: the repeated name in (#PCDATA|b|b)* breaks only a validity rule, so it loads. Context
  // matters too: &undeclared; passes inside an entity's value, which is not expanded there, but is
  // refused in an attribute default. With standalone="yes" the XML declaration adds 38 bytes, so
  // the subset starts at 51; after <!ENTITY % p ""> (16 bytes) and " %p; " (5 bytes) the
  // undeclared %q; stands at byte 72.
  const Case cases[] = {
      // The declarations the report names.
      {"<!DOCTYPE a [<!ELEMENT>]><a/>", "an element type declaration that is not well-formed at byte 22"},
      {"<!DOCTYPE a [<!ELEMENT a>]><a/>", "an element type declaration that is not well-formed at byte 24"},
      {"<!DOCTYPE a [<!ELEMENT a (b|)>]><a/>", "an element type declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ATTLIST>]><a/>", "an attribute-list declaration that is not well-formed at byte 22"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"<\">]><a/>", "\"<\" in an attribute value at byte 34"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"&\">]><a/>", "\"&\" that begins no reference at byte 34"},
      {"<!DOCTYPE a [<!ENTITY>]><a/>", "an entity declaration that is not well-formed at byte 21"},
      {"<!DOCTYPE a [<!ENTITY e>]><a/>", "an entity declaration that is not well-formed at byte 23"},
      {"<!DOCTYPE a [<!ENTITY e 'x' 'y'>]><a/>", "an entity declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ENTITY e \"a&b\">]><a/>", "an entity reference not ended by \";\" at byte 26"},
      {"<!DOCTYPE a [<!ENTITY e \"&#0;\">]><a/>", "the reference &#0; to a character XML does not allow at byte 25"},
      {"<!DOCTYPE a [<!ENTITY e \"%p;\">]><a/>",
       "a parameter-entity reference inside a declaration of the internal subset at byte 25"},
      {"<!DOCTYPE a [<!NOTATION n>]><a/>", "a notation declaration that is not well-formed at byte 25"},
      {"<!DOCTYPE a PUBLIC \"{\" \"y\"><a/>", "the character 0x7B in a public identifier at byte 20"},
      // Element type declarations.
      {"<!DOCTYPE a [<!ELEMENT a EMPTY>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a ANY >]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a ( #PCDATA ) >]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA)*>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a ( #PCDATA | b | c )*>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA|b|b)*>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a (b?,(c|d)*,e+)+>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a ( b , c )>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a (b)>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a ((b))?>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a (b*|c+|d?)>]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a (b|c)* >]><a/>", ""},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA|b)>]><a/>", "an element type declaration that is not well-formed at byte 36"},
      {"<!DOCTYPE a [<!ELEMENT a (b|#PCDATA)*>]><a/>",
       "an element type declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA,b)*>]><a/>",
       "an element type declaration that is not well-formed at byte 33"},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA)+>]><a/>", "an element type declaration that is not well-formed at byte 34"},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA|)*>]><a/>", "an element type declaration that is not well-formed at byte 34"},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA|(b))*>]><a/>",
       "an element type declaration that is not well-formed at byte 34"},
      {"<!DOCTYPE a [<!ELEMENT a (b|c,d)>]><a/>", "an element type declaration that is not well-formed at byte 29"},
      {"<!DOCTYPE a [<!ELEMENT a (b,c|d)>]><a/>", "an element type declaration that is not well-formed at byte 29"},
      {"<!DOCTYPE a [<!ELEMENT a (b,)>]><a/>", "an element type declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ELEMENT a ()>]><a/>", "an element type declaration that is not well-formed at byte 26"},
      {"<!DOCTYPE a [<!ELEMENT a b>]><a/>", "an element type declaration that is not well-formed at byte 25"},
      {"<!DOCTYPE a [<!ELEMENT a (b ?)>]><a/>", "an element type declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ELEMENT a (b) *>]><a/>", "an element type declaration that is not well-formed at byte 29"},
      {"<!DOCTYPE a [<!ELEMENT a (b|c)**>]><a/>", "an element type declaration that is not well-formed at byte 31"},
      {"<!DOCTYPE a [<!ELEMENT a (b)(c)>]><a/>", "an element type declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ELEMENT a(b)>]><a/>", "an element type declaration that is not well-formed at byte 24"},
      {"<!DOCTYPE a [<!ELEMENT a EMPTYX>]><a/>", "an element type declaration that is not well-formed at byte 25"},
      {"<!DOCTYPE a [<!ELEMENT a empty>]><a/>", "an element type declaration that is not well-formed at byte 25"},
      {"<!DOCTYPE a [<!ELEMENT a EMPTY EMPTY>]><a/>", "an element type declaration that is not well-formed at byte 31"},
      {"<!DOCTYPE a [<!ELEMENT a (b|(c,d)>]><a/>", "an element type declaration that is not well-formed at byte 33"},
      {"<!DOCTYPE a [<!ELEMENT a (b))>]><a/>", "an element type declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ELEMENT a EMPTY]><a/>", "an element type declaration that is not well-formed at byte 30"},
      {"<!DOCTYPE a [<!element a EMPTY>]><a/>",
       "a declaration the document type's internal subset does not know at byte 13"},
      // Attribute-list declarations.
      {"<!DOCTYPE a [<!ATTLIST a>]><a/>", ""},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA #REQUIRED c ID #IMPLIED d IDREF #IMPLIED e IDREFS #IMPLIED f ENTITY #IMPLIED "
       "g ENTITIES #IMPLIED h NMTOKEN #IMPLIED i NMTOKENS #IMPLIED>]><a/>",
       ""},
      {"<!DOCTYPE a [<!ATTLIST a b (x|y|1) \"x\" c ( x ) #FIXED 'x' d NOTATION (n|m) #IMPLIED e NOTATION ( n | m ) "
       "#IMPLIED>]><a/>",
       ""},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA '\"' c CDATA \"&lt;&#65;&#x263A;&amp;\"\tf CDATA #IMPLIED >]><a/>", ""},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA\"x\">]><a/>",
       "an attribute-list declaration that is not well-formed at byte 32"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA #FIXED\"x\">]><a/>",
       "an attribute-list declaration that is not well-formed at byte 39"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA #FIXED>]><a/>",
       "an attribute-list declaration that is not well-formed at byte 39"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA>]><a/>", "an attribute-list declaration that is not well-formed at byte 32"},
      {"<!DOCTYPE a [<!ATTLIST a b>]><a/>", "an attribute-list declaration that is not well-formed at byte 26"},
      {"<!DOCTYPE a [<!ATTLIST a b STRING #IMPLIED>]><a/>",
       "an attribute-list declaration that is not well-formed at byte 27"},
      {"<!DOCTYPE a [<!ATTLIST a b ENTITYS #IMPLIED>]><a/>",
       "an attribute-list declaration that is not well-formed at byte 27"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA #DEFAULT>]><a/>",
       "an attribute-list declaration that is not well-formed at byte 34"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA #REQUIRED \"x\">]><a/>",
       "an attribute-list declaration that is not well-formed at byte 43"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"x\"c CDATA \"y\">]><a/>",
       "an attribute-list declaration that is not well-formed at byte 36"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIEDc CDATA #IMPLIED>]><a/>",
       "an attribute-list declaration that is not well-formed at byte 34"},
      {"<!DOCTYPE a [<!ATTLIST a b (x|) \"x\">]><a/>",
       "an attribute-list declaration that is not well-formed at byte 30"},
      {"<!DOCTYPE a [<!ATTLIST a b () \"x\">]><a/>",
       "an attribute-list declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ATTLIST a b (x|y)\"x\">]><a/>",
       "an attribute-list declaration that is not well-formed at byte 32"},
      {"<!DOCTYPE a [<!ATTLIST a b NOTATION(n) #IMPLIED>]><a/>",
       "an attribute-list declaration that is not well-formed at byte 35"},
      {"<!DOCTYPE a [<!ATTLIST a b NOTATION (1) #IMPLIED>]><a/>",
       "an attribute-list declaration that is not well-formed at byte 37"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA x>]><a/>", "an attribute value that is not quoted at byte 33"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"&#0;\">]><a/>",
       "the reference &#0; to a character XML does not allow at byte 34"},
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"&undeclared;\">]><a/>",
       "a reference to the undeclared entity \"undeclared\" at byte 34"},
      // Entity declarations.
      {"<!DOCTYPE a [<!ENTITY e \"x\"  ><!ENTITY\tf\t'a&#65;&e;&undeclared;<b/>]>\"'><!ENTITY g "
       "\"&#x9;&#xA;&#xD;\">]><a/>",
       ""},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM \"e.xml\"><!ENTITY f PUBLIC \"-//P//EN a b\" 'f.xml'><!ENTITY g SYSTEM "
       "\"g.gif\" NDATA gif ><!ENTITY h PUBLIC \"p\" \"s\" NDATA n>]><a/>",
       ""},
      {"<!DOCTYPE a [<!ENTITY % p \"x\"><!ENTITY % q SYSTEM \"q.ent\"><!ENTITY % r PUBLIC \"r\" \"r.ent\"><!ENTITY % s "
       "\"&#37;\">]><a/>",
       ""},
      {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"p\" NDATA n>]><a/>",
       "an entity declaration that is not well-formed at byte 37"},
      {"<!DOCTYPE a [<!ENTITY %p \"x\">]><a/>", "an entity declaration that is not well-formed at byte 23"},
      {"<!DOCTYPE a [<!ENTITY e\"x\">]><a/>", "an entity declaration that is not well-formed at byte 23"},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM\"x\">]><a/>", "an entity declaration that is not well-formed at byte 30"},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM>]><a/>", "an entity declaration that is not well-formed at byte 30"},
      {"<!DOCTYPE a [<!ENTITY e PUBLIC \"p\">]><a/>", "a public identifier without its system one at byte 34"},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM \"x\"NDATA n>]><a/>",
       "an entity declaration that is not well-formed at byte 34"},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM \"x\" NDATA>]><a/>", "an entity declaration that is not well-formed at byte 40"},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM 'x' NDATA 1>]><a/>", "an entity declaration that is not well-formed at byte 41"},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM \"a\"x>]><a/>", "an entity declaration that is not well-formed at byte 34"},
      {"<!DOCTYPE a [<!ENTITY e PUBLIC \"p\" \"s\"NDATA n>]><a/>",
       "an entity declaration that is not well-formed at byte 38"},
      {"<!DOCTYPE a [<!ENTITY e \"x\" NDATA n>]><a/>", "an entity declaration that is not well-formed at byte 28"},
      {"<!DOCTYPE a [<!ENTITY e x>]><a/>", "an entity declaration that is not well-formed at byte 24"},
      {"<!DOCTYPE a [<!ENTITY e \"%\">]><a/>", "\"%\" that begins no parameter-entity reference at byte 25"},
      {"<!DOCTYPE a [<!ENTITY e \"&e\">]><a/>", "an entity reference not ended by \";\" at byte 25"},
      {"<!DOCTYPE a [<!ENTITY e \"x\"]><a/>", "an entity declaration that is not well-formed at byte 27"},
      // Notation declarations and external identifiers.
      {"<!DOCTYPE a [<!NOTATION n PUBLIC \"p\"><!NOTATION m PUBLIC 'p' \"s\" ><!NOTATION o SYSTEM 's'>]><a/>", ""},
      {"<!DOCTYPE a PUBLIC \"-//A//DTD a 1.0//EN\" \"a.dtd\"><a/>", ""},
      {"<!DOCTYPE a SYSTEM \"x\"[<!ELEMENT a EMPTY>] ><a/>", ""},
      {"<!DOCTYPE a [<!NOTATION n SYSTEM>]><a/>", "a notation declaration that is not well-formed at byte 32"},
      {"<!DOCTYPE a [<!NOTATION n PUBLIC \"p\"\"s\">]><a/>",
       "a notation declaration that is not well-formed at byte 36"},
      {"<!DOCTYPE a [<!NOTATION n SYSTEM \"s\" \"t\">]><a/>",
       "a notation declaration that is not well-formed at byte 37"},
      {"<!DOCTYPE a [<!NOTATION n PUBLIC \"{\">]><a/>", "the character 0x7B in a public identifier at byte 34"},
      {"<!DOCTYPE a [<!NOTATION n \"s\">]><a/>", "a notation declaration that is not well-formed at byte 26"},
      {"<!DOCTYPE a [<!NOTATIONn SYSTEM \"s\">]><a/>", "a notation declaration that is not well-formed at byte 23"},
      {"<!DOCTYPE a PUBLIC '\"' \"y\"><a/>", "the character 0x22 in a public identifier at byte 20"},
      {"<!DOCTYPE a PUBLIC \"\t\" \"y\"><a/>", "the character 0x09 in a public identifier at byte 20"},
      {"<!DOCTYPE a PUBLIC \"x\"><a/>", "a public identifier without its system one at byte 22"},
      {"<!DOCTYPE a PUBLIC \"x\"\"y\"><a/>", "a document type declaration that is not well-formed at byte 22"},
      // Comments, processing instructions and parameter-entity references between declarations.
      {"<!DOCTYPE a [<!-- c --><?pi x?><!ENTITY % p \"<!ELEMENT b EMPTY>\"> %p; <!ELEMENT a EMPTY>%p;]><a/>", ""},
      {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"p.ent\">\n %p;\n]><a/>", ""},
      {"<!DOCTYPE a SYSTEM \"a.dtd\" [ %p; <!ELEMENT a EMPTY>%p;]><a/>", ""},
      // Only a standalone document must declare, in its internal subset itself, each parameter
      // entity it names; any other is out of that rule once its internal subset names one.
      {"<!DOCTYPE a [<!ENTITY % p \"\"> %p; %q;]><a/>", ""},
      {"<!DOCTYPE a [<!ENTITY % p \"<!ENTITY &#37; q ''>\"> %p; %q;]><a/>", ""},
      {"<!DOCTYPE a [<!ENTITY % p SYSTEM \"p.ent\"> %p; %q; %r;]><a/>", ""},
      {"<?xml version=\"1.0\" standalone=\"no\"?><!DOCTYPE a [ %q; <!ENTITY % p \"\"> %p;]><a/>", ""},
      {"<!DOCTYPE a [ %p; <!ENTITY % p \"x\">]><a/>", ""},
      {"<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE a [<!ENTITY % p SYSTEM \"p.ent\"> %p; %p;]><a/>", ""},
      {"<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE a [<!ENTITY % p \"\"> %p; %q;]><a/>",
       "a reference to the undeclared parameter entity \"q\" at byte 72"},
      {"<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE a [<!ENTITY % p \"<!ENTITY &#37; q ''>\"> %p; %q;]><a/>",
       "a reference to the undeclared parameter entity \"q\" at byte 92"},
      {"<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE a [ %p; <!ENTITY % p \"x\">]><a/>",
       "a reference to the undeclared parameter entity \"p\" at byte 52"},
      {"<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE a SYSTEM \"a.dtd\" [ %p; ]><a/>",
       "a reference to the undeclared parameter entity \"p\" at byte 67"},
      {"<!DOCTYPE a [%p]><a/>", "a parameter-entity reference not ended by \";\" at byte 15"},
      {"<!DOCTYPE a [<![INCLUDE[<!ELEMENT a EMPTY>]]>]><a/>",
       "a declaration the document type's internal subset does not know at byte 13"},
      {"<!DOCTYPE a [<!ELEMENT a EMPTY> x]><a/>",
       "text that is no declaration in a document type's internal subset at byte 32"},
      {"<!DOCTYPE a [<?xml version=\"1.0\"?>]><a/>",
       "an XML declaration that is not at the very start of the document at byte 13"},
  };
  // The rows do not depend on one another, so a new one can go under whichever heading suits it,
  // and one run reports every row that is judged wrongly.
  for (const Case& c : cases) expectJudged(c);
}

// Where this layer differs from a full XML parser, on purpose: references to the control
// characters 1 to 31 stand for those bytes, bytes from 0x80 up are taken as they stand, and nothing
// a document type declares is applied (no attribute default is taken, a declared entity is not
// expanded but refused like an undeclared one).
TEST(XmlDocumentType, WhatItDeclaresIsNotAppliedAndItsBytesAreTakenAsTheyStand) {
  // The bytes 0xB5, 0xE9 and 0xFF, placed as they are here, form no valid UTF-8, yet they pass as
  // names and values. A hex escape in C++ takes in every hex digit that follows it, so each one
  // here is followed by a blank or a quote; a letter from a to f straight after it would change
  // the byte. In the third row the declarations end at byte 29 and <a> takes 30 to 32, so the
  // reference is refused at 33 although e is declared.
  const Case cases[] = {
      {"<!DOCTYPE a [<!ATTLIST a b CDATA \"&#1;&#31;\"><!ENTITY e \"&#x1;\">]><a/>", ""},
      {"<!DOCTYPE a [<!ENTITY \xB5 \"\xE9\"><!ATTLIST a \xB5 CDATA '\xFF'>]><a/>", ""},
      {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "a reference to the undeclared entity \"e\" at byte 33"},
      {"<!DOCTYPE a [<!ENTITY e \"x\"><!ATTLIST a b CDATA \"&e;\">]><a/>",
       "a reference to the undeclared entity \"e\" at byte 49"},
  };
  // The same four checks serve here, but of the document they look only at the root's name. They
  // cannot show whether an attribute default was applied, which is why a separate document is
  // loaded below.
  for (const Case& c : cases) expectJudged(c);
  platform::xml::Document document;
  // ASSERT, not EXPECT: without a loaded document the missing attribute would prove nothing, so
  // the test ends here. A full parser would give the root b="default" from this declaration.
  ASSERT_TRUE(document.loadText("<!DOCTYPE a [<!ATTLIST a b CDATA 'default'>]><a/>"));
  // Starts as true so that the last check passes only if the attribute call itself writes false.
  // Starting from false, it would pass even if the flag were never touched.
  bool found = true;
  // An empty value alone is not enough, since an attribute written as b="" would give the same;
  // the flag tells the two apart.
  EXPECT_EQ(document.documentElement().attribute("b", &found), "");
  EXPECT_FALSE(found);
}

// A content model nested far deeper than the call stack reaches is read, and refused when one of
// its groups is not closed.
TEST(XmlDocumentType, ADeeplyNestedContentModelIsReadWithoutRunningOutOfStack) {
  // A reader that called itself once per group would need a million frames. Even at 48 bytes each
  // that is 48 MB, far above the 8 MB main stack usual on Linux, so the depth of groups has to be
  // kept somewhere other than the call stack. A much smaller depth might let a recursive reader
  // pass.
  const size_t depth = 1000000;
  // Parentheses, not braces, choose the constructor that repeats one character depth times.
  const std::string open(depth, '('), close(depth, ')');
  // 25 bytes long, so the first opening parenthesis stands at byte 25. The expected offset below
  // uses this length.
  const std::string head = "<!DOCTYPE a [<!ELEMENT a ";
  // The balanced text must load, which shows that the refusal below comes from the missing
  // parenthesis and not from a limit on depth.
  expectJudged({head + open + "b" + close + ">]><a/>", ""});
  // Drops one closing parenthesis. They are all alike, so it is the outermost group that stays
  // open when the declaration's ">" arrives.
  const std::string unclosed = head + open + "b" + close.substr(1) + ">]><a/>";
  // The offset is that of the ">": the head, depth opening parentheses, one byte for b and depth -
  // 1 closing ones, which makes head.size() + 2 * depth, here 2000025. With a depth of 1 the text
  // would be (b> after the head, with ">" at byte 27.
  const std::string why =
      "an element type declaration that is not well-formed at byte " + std::to_string(head.size() + 2 * depth);
  // The case holds just a pointer into why, so the string has a name and lives until the test
  // ends, past the comparison.
  expectJudged({unclosed, why.c_str()});
}

}  // namespace
