// The tables of the CDMA registration, identity, calls and hand-offs: identity forms, the phone
// number's form, area codes, call states, failure codes, keypad keys and the hand-offs' own channel
// ranges beside those of the traffic set-up.
#include <gtest/gtest.h>

#include "CdmaRoutines.h"

namespace {

TEST(CdmaIdentityTables, NullAndAllOnesIdentities) {
  struct Case {
    const char* id;
    bool null, allOnes;
  };
  for (Case c :
       {Case{"", true, false}, Case{"00000000000", true, false}, Case{"000000000000000000", true, false},
        Case{"A0000000000000", true, false}, Case{"268435456000000000", true, false}, Case{"12345678", false, false},
        Case{"FFFFFFFFFFFFFF", false, true}, Case{"AFFFFFFFFFFFFF", false, true},
        Case{"429496729516777215", false, true}, Case{"295279001516777215", false, true}, Case{"FFFFFFFF", false, true},
        Case{"25516777215", false, true}, Case{"FFFFFFFFF", false, false}, Case{"A00000000000001", false, false}}) {
    EXPECT_EQ(cdma::nullIdentity(c.id), c.null) << c.id;
    EXPECT_EQ(cdma::allOnesIdentity(c.id), c.allOnes) << c.id;
  }
}

TEST(CdmaIdentityTables, EsnOfTheInformationAnswerAndMeidSeparators) {
  EXPECT_EQ(cdma::esnFromInfoAnswer("0,\"1\",\"A1 000123\",2,1,1,0,0,161,291,3"), "16100000291");
  EXPECT_EQ(cdma::esnFromInfoAnswer("0,1,2,3,4,5,6,7,12345,1234567890"), "34534567890");  // last 3 and last 8
  EXPECT_EQ(cdma::esnFromInfoAnswer("0,1,2"), "00000000000");                             // fields missing
  EXPECT_EQ(cdma::withoutSeparators("2701131776-01193046"), "270113177601193046");
  EXPECT_EQ(cdma::withoutSeparators("A1 000000 123456"), "A1000000123456");
}

TEST(CdmaIdentityTables, PhoneNumberForm) {
  struct Case {
    const char* answer;
    const char* formatted;
  };
  for (Case c : {
           // a 15-digit number of country 310 becomes its last ten digits in the quoted form
           Case{"0,\"310005551234567\",x,,9", "0,\"(555) 123-4567\",x,,9"},
           Case{"0,\"316123456789012\"", "0,\"(345) 678-9012\""},
           // already in the form, bare ten digits, another country, no second field: unchanged
           Case{"0,\"(555) 123-4567\",1", "0,\"(555) 123-4567\",1"},
           Case{"0,\"5551234567\",1", "0,\"5551234567\",1"},
           Case{"0,\"320005551234567\",1", "0,\"320005551234567\",1"},
           Case{"0", "0"},
           Case{"0,,1", "0,,1"},
       }) {
    std::string field;
    EXPECT_EQ(cdma::formattedMin(c.answer, &field), c.formatted) << c.answer;
  }
  std::string field;
  cdma::formattedMin("0,\"310005551234567\"", &field);
  EXPECT_EQ(field, "\"(555) 123-4567\"");
}

TEST(CdmaIdentityTables, AreaCodesAndCallStates) {
  EXPECT_EQ(cdma::areaCodeOfImsi("\"(555) 123-4567\""), "555");
  EXPECT_EQ(cdma::areaCodeOfImsi("\"310005551234567\""), "555");
  EXPECT_EQ(cdma::areaCodeOfImsi("\"0055512\""), "12");  // 9 characters: from the 7th, the last dropped
  EXPECT_EQ(cdma::areaCodeOfImsi("\"555\""), "555");
  struct Case {
    int condition, state;
  };
  for (Case c : {Case{0, 1}, Case{8, 1}, Case{258, 0}, Case{64, 2}, Case{64 + 2, 0}, Case{16 + 8, 0}, Case{1, 0}})
    EXPECT_EQ(cdma::callStateOf(c.condition), c.state) << c.condition;
  EXPECT_EQ(cdma::conditionValue("258"), 258);
  EXPECT_EQ(cdma::conditionValue("+8,1"), 8);
  EXPECT_EQ(cdma::conditionValue(""), 0);
}

TEST(CdmaIdentityTables, BandFailureCodesAndKeypad) {
  EXPECT_EQ(cdma::bandFailureCode("3-", "US800"), "3-16,");
  EXPECT_EQ(cdma::bandFailureCode("8-", "IMT2000"), "8-26,");
  EXPECT_EQ(cdma::bandFailureCode("3-", "AWS"), "3-20,");
  EXPECT_EQ(cdma::bandFailureCode("0-", "AWS"), "0-21,");
  EXPECT_EQ(cdma::bandFailureCode("3-", "USPCS"), "");  // compared exactly
  EXPECT_EQ(cdma::keypadDigits("\"*#0123456789\""), "*#0123456789");
  EXPECT_EQ(cdma::keypadDigits("1#2A*"), "#2*");  // the first character is the quote and not read
  EXPECT_TRUE(cdma::keypadComplete("98765432*10#"));
  EXPECT_FALSE(cdma::keypadComplete("*0123456789"));
}

TEST(CdmaIdentityTables, ChannelValidityPerRoutine) {
  struct Case {
    const char* band;
    const char* channel;
    const char* handoffError;  // the hand-off's ranges
    bool setupValid;           // the traffic and control set-up's ranges
  };
  for (Case c :
       {Case{"US800", "0", "", false}, Case{"US800", "ABC", "", false}, Case{"AMPS", "1023", "", false},
        Case{"US800", "800", "ILLEGAL US800 CHANNEL", false}, Case{"KPCS", "ABC", "ILLEGAL KPCS CHANNEL", false},
        Case{"USPCS", "1199", "", false}, Case{"USPC", "1200", "ILLEGAL USPCS CHANNEL", false},
        Case{"NMT450", "539", "", false}, Case{"NMT450", "301", "ILLEGAL NMT450 CHANNEL", false},
        Case{"NMT450", "2016", "", true}, Case{"NMT450", "2017", "ILLEGAL NMT450 CHANNEL", false},
        Case{"AWS", "900", "ILLEGAL AWS CHANNEL", false}, Case{"IMT2000", "0", "", true},
        Case{"MARS", "1", "ILLEGAL BAND", false},
        // a channel that would change the command line is refused (the set-up table reads
        // the number only; its callers refuse the word)
        Case{"US800", "12;*RST", "ILLEGAL US800 CHANNEL", true}}) {
    EXPECT_EQ(cdma::handoffChannelError(c.band, c.channel), c.handoffError) << c.band << " " << c.channel;
    EXPECT_EQ(cdma::channelIsValid(c.band, c.channel), c.setupValid) << c.band << " " << c.channel;
  }
  EXPECT_TRUE(cdma::ampsChannelIsValid("0"));
  EXPECT_TRUE(cdma::ampsChannelIsValid("991"));
  EXPECT_FALSE(cdma::ampsChannelIsValid("800"));
  EXPECT_FALSE(cdma::ampsChannelIsValid("300;*RST"));
  EXPECT_EQ(cdma::ampsSatCodeOf("6030"), "2");
  EXPECT_EQ(cdma::ampsSatCodeOf("1"), "1");
  EXPECT_EQ(cdma::ampsSatCodeOf("6001"), "");
}

}  // namespace
