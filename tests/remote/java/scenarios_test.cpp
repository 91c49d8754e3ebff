// What a Java program sees and what the simulated T790 receives when the program drives a binding:
// booleans, texts, byte arrays, results handles, traces and out texts across the whole road
// (binding, front, network-side library, simulator).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "javastation.h"
#include "tests/remote/clientlogfolder.h"

namespace javascenarios {
namespace {

using t790sim::Reply;
using t790sim::Value;

// The lines of a scenario run; the run must end cleanly with the JVM's JNI checks silent.
std::vector<std::string> runScenario(javatest::JavaStation& station, const std::string& name, bool loose = false) {
  // The flag does two things: it picks the Java class to run and is handed on to the station. The
  // scenario name goes along as an argument either way, even when it is empty.
  javatest::JavaRun run = station.run({loose ? "javatest.Loose" : "javatest.Scenarios", name}, loose);
  // These checks are EXPECT rather than ASSERT because gtest's fatal checks need a function
  // returning void. After a failure the lines are still returned, so the caller's comparison also
  // shows how far the program came.
  EXPECT_TRUE(run.started) << run.errors;
  EXPECT_EQ(run.exitCode, 0) << "signal " << run.signal << (run.timedOut ? ", timed out\n" : "\n") << run.errors;
  EXPECT_TRUE(javatest::jniClean(run)) << run.errors;
  return run.lines;
}

// Keeps the order of arrival and drops the arguments, so one comparison shows a missing, extra or
// misplaced call. The tests then check chosen arguments by index.
std::vector<std::string> names(const std::vector<t790sim::RecordedCall>& calls) {
  std::vector<std::string> result;
  for (const t790sim::RecordedCall& call : calls) result.push_back(call.name);
  return result;
}

// Drives appjava through its whole life: before Initialise, after a refused Initialise, while
// connected and after Shutdown. Replies must be scripted before runScenario, and the calls read
// after it, since the Java program has ended by then.
TEST(JavaScenarios, AppjavaSwitchesVersionsAndTheHandleOfItsFront) {
  javatest::JavaStation station;
  // The first get answers 5 and later ones 0, which Java must show as true and then false: a
  // switch counts as true for a non-zero value, not just for 1 or -1.
  station.app.onCallAfter("appwire_MultiBoxConfig_Get", 0, {Reply::result(0, {Value::int32(5)})},
                          Reply::result(0, {Value::int32(0)}));
  // Four different numbers, so that two holders filled in the wrong order would show.
  station.script("appwire_ApplicationVersion_Get", 0,
                 {Value::int32(4), Value::int32(3), Value::int32(2), Value::int32(1)});
  // Here 12 is the call's result code, not an out value. Java must get it back unchanged as the
  // method's return value.
  station.script("appwire_GetPXIConfig", 12, {});
  station.script("appwire_ExternalLosses_Get", 0, {Value::float64(3.5)});

  EXPECT_EQ(runScenario(station, "app"),
            (std::vector<std::string>{
                "GetServerVersion\t12345678\t[-7, -7, -7, -7]",
                "GetRAPIVersion\t0\t[-7, -7, -7, -7]",
                "GetRAPIVersionLength\t0\t[-7, -7, -7, -7]",
                "GetErrorMsg unopened\t-15\t\"\"",  // a failed call stores the empty start value
                "GetErrorMsgLength unopened\t-15\t0",
                "Initialise 256\t-16",
                "Initialise\t0",
                "MultiBoxConfig_Set true\t0",
                "MultiBoxConfig_Set false\t0",
                "MultiBoxConfig_Get\t0\ttrue",
                "MultiBoxConfig_Get\t0\tfalse",
                "ApplicationVersion_Get\t0\t4\t3\t2\t1",
                "GetPXIConfig\t12",
                "ExternalLosses_Set\t0",
                "ExternalLosses_Get\t0\t3.5",
                "GetServerVersion\t12345678\t[-7, -7, -7, -7]",
                "Shutdown\t0",
                "MultiBoxConfig_Set shut\t-15",
            }));
  // Unlike the other scenarios, this one reads the calls with the lifecycle included. The switch
  // of remote mode by Initialise is therefore calls[0], and the first call of the program's own is
  // calls[1].
  const std::vector<t790sim::RecordedCall> calls = station.app.calls();
  // The program prints 18 lines but only 10 calls arrive. The other eight are the five methods
  // tried before connecting, the refused Initialise 256, the second GetServerVersion and the call
  // after Shutdown.
  EXPECT_EQ(names(calls), (std::vector<std::string>{"appwire_RemoteConnection_Set", "appwire_MultiBoxConfig_Set",
                                                    "appwire_MultiBoxConfig_Set", "appwire_MultiBoxConfig_Get",
                                                    "appwire_MultiBoxConfig_Get", "appwire_ApplicationVersion_Get",
                                                    "appwire_GetPXIConfig", "appwire_ExternalLosses_Set",
                                                    "appwire_ExternalLosses_Get", "appwire_RemoteConnection_Set"}))
      << "no traffic for the local methods, before Initialise or after Shutdown";
  // Must be fatal: the name comparison above lets the test go on after a mismatch, and the indexes
  // below would then run past the end.
  ASSERT_EQ(calls.size(), 10u);
  // A Java true travels as -1, not 1, and a false as 0.
  EXPECT_EQ(calls[1].args, std::vector<Value>{Value::int32(-1)});
  EXPECT_EQ(calls[2].args, std::vector<Value>{Value::int32(0)});
  EXPECT_EQ(calls[7].args, (std::vector<Value>{Value::int32(2), Value::float64(-1.25)}));
}

TEST(JavaScenarios, CelljavaPassesTextsAsModifiedUtf8AndRefusesTooLongOutTexts) {
  javatest::JavaStation station;
  rapitest::clientLogFolder();
  // Counted before the program runs, so that the search at the end looks only at entries written
  // since and cannot be satisfied by an earlier test's log.
  const size_t logBefore = rapitest::clientLogEntries().size();
  station.script("cellwire_getRSRP_RSRQ", 0, {Value::float64(-90.0), Value::float64(-10.5)});
  station.script("cellwire_GetState", 0, {Value::int32(3)});
  // The reply is worked out from the request because both calls use the same function with the
  // same number of arguments; only the error code in the first argument tells them apart.
  station.cell.onCallAnswer("cellwire_GetErrorMsg", 2, [](const std::vector<Value>& args) {
    // -4: the longest text an out String takes (4094 and the terminator); -5: one more.
    return Reply::result(0, {Value::str(std::string(args.at(0) == Value::int32(-4) ? 4094 : 4095, 'x'))});
  });

  // A text that is one character too long gives -13 and an empty holder. It is refused as a whole,
  // not cut to fit.
  EXPECT_EQ(runScenario(station, "cell"), (std::vector<std::string>{
                                              "Initialise\t0",
                                              "RunTestScript null\t0",
                                              "RunTestScript non-ASCII\t0",
                                              "RunTestScript\t0",
                                              "getRSRP_RSRQ\t0\t-90.0\t-10.5",
                                              "GetState\t0\t3",
                                              "GetErrorMsg longest\t4094",
                                              "GetErrorMsg too long\t-13\t\"\"",
                                              "Shutdown\t0",
                                          }));
  const std::vector<t790sim::RecordedCall> calls = javatest::callsBetweenLifecycle(station.cell);
  ASSERT_EQ(calls.size(), 7u);
  // The second text shows the usual case: its 21 characters are followed by the count 21, without
  // a terminator.
  EXPECT_EQ(calls[0].args, (std::vector<Value>{Value::str(""), Value::int32(0), Value::str("T790_system_param.xml"),
                                               Value::int32(21)}))
      << "a null String passes as no text and 0";
  // The first text is U+00E4 in two bytes. The second is U+1F600, split into the surrogates D83D
  // and DE00 of three bytes each, hence 6; standard UTF-8 would take four bytes.
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::str("\xc3\xa4"), Value::int32(2),
                                               Value::str("\xed\xa0\xbd\xed\xb8\x80"), Value::int32(6)}))
      << "modified UTF-8 bytes and their count, a supplementary character as two surrogates";
  EXPECT_EQ(calls[4].args, (std::vector<Value>{Value::int32(1), Value::int32(2)}));
  // The size offered to the server is 4095, which the longest text fills exactly with its 4094
  // characters and the terminator.
  EXPECT_EQ(calls[5].args, (std::vector<Value>{Value::int32(-4), Value::int32(4095)}));

  // The Java program's library logs into the same client log.
  const std::vector<std::string> entries = rapitest::exportEntries(logBefore, "cellwire_");
  // The whole entry must match, but it may stand anywhere among the new ones.
  EXPECT_NE(std::find(entries.begin(), entries.end(), "Executing cellwire_RunTestScript with timeout 620000"),
            entries.end());
}

TEST(JavaScenarios, BsejavaCarriesResultsHandlesAndTraces) {
  javatest::JavaStation station;
  station.script("bsewire_LoggingState_Get", 0, {Value::int32(5)});
  // The server's handles are 33 and 34, while Java is given 1 and 2. Using numbers that differ
  // makes a handle passed on untranslated visible in the arguments below.
  station.script("bsewire_LTE_Results_GetHandle", 0, {Value::int32(33)});
  station.script("bsewire_Protocol_Results_GetHandle", 0, {Value::int32(34)});
  // x runs from 0 to 79 and y from 100 to 179. The ranges don't overlap, so the 79.0 and 100.0
  // that Java prints would give away swapped arrays.
  std::vector<double> x(80), y(80);
  for (int i = 0; i < 80; ++i) {
    x[i] = i;
    y[i] = 100 + i;
  }
  // The first request, for 100 points, gets only 80, so the Java arrays are longer than the data.
  // The second asks for none and gets empty arrays.
  station.bse.onCallAfter("bsewire_LTE_Results_GetTrace", 3,
                          {Reply::result(0, {Value::doubleArray(x), Value::doubleArray(y)})},
                          Reply::result(0, {Value::doubleArray({}), Value::doubleArray({})}));
  station.script("bsewire_LTE_Results_FreqError_Get", 0, {Value::float32(-1.25f)});
  // Texts stand on both sides of four integers, so a holder filled out of turn would meet the
  // wrong type or a wrong number.
  station.script("bsewire_ProtocolLogs_Message_Get", 0,
                 {Value::str("first"), Value::str("second"), Value::int32(1), Value::int32(2), Value::int32(3),
                  Value::int32(4), Value::str("third")});

  EXPECT_EQ(runScenario(station, "bse"),
            (std::vector<std::string>{
                "Initialise\t0",
                "LoggingState_Set true\t0",
                "LoggingState_Get\t0\ttrue",
                "RX_InputLevel_Set\t0",
                "TX_CentreFrequency_Set\t0",
                "LTE_Results_GetHandle\t0\t1",
                "Protocol_Results_GetHandle\t0\t2",
                "LTE_Results_GetTrace 100\t0\t100\t79.0\t0.0\t100.0\t0.0",
                "LTE_Results_GetTrace 0\t0\t[]/[]",
                "LTE_Results_Evm_Rms_Get unknown\t-15\t0.0",
                "LTE_Results_FreqError_Get\t0\t-1.25",
                "ProtocolLogs_Message_Get\t0\t\"first\"\t\"second\"\t1\t2\t3\t4\t\"third\"",
                "Results_DeleteHandle\t0",
                "Shutdown\t0",
                "LTE_Results_Evm_Rms_Get shut\t-15\t0.0",
            }));
  const std::vector<t790sim::RecordedCall> calls = javatest::callsBetweenLifecycle(station.bse);
  EXPECT_EQ(names(calls),
            (std::vector<std::string>{
                "bsewire_LoggingState_Set", "bsewire_LoggingState_Get", "bsewire_RX_InputLevel_Set",
                "bsewire_TX_CentreFrequency_Set", "bsewire_LTE_Results_GetHandle", "bsewire_Protocol_Results_GetHandle",
                "bsewire_LTE_Results_GetTrace", "bsewire_LTE_Results_GetTrace", "bsewire_LTE_Results_FreqError_Get",
                "bsewire_ProtocolLogs_Message_Get", "bsewire_Results_DeleteHandle"}))
      << "an unknown results handle sends nothing";
  ASSERT_EQ(calls.size(), 11u);
  EXPECT_EQ(calls[0].args, std::vector<Value>{Value::int32(-1)});
  EXPECT_EQ(calls[2].args, (std::vector<Value>{Value::int32(3), Value::float32(-30.5f)}));
  // The frequency must stay a double all the way: near 1.95e9 a float32 moves in steps of 128 and
  // cannot hold 1950123456.
  EXPECT_EQ(calls[3].args, (std::vector<Value>{Value::int32(2), Value::float64(1950.123456e6)}));
  EXPECT_EQ(calls[6].args, (std::vector<Value>{Value::int32(33), Value::int32(4), Value::int32(100)}))
      << "the holder's low 32 bits name the handle";
  // A length of 0 is still sent to the server rather than answered locally.
  EXPECT_EQ(calls[7].args, (std::vector<Value>{Value::int32(33), Value::int32(4), Value::int32(0)}));
  EXPECT_EQ(calls[8].args, std::vector<Value>{Value::int32(33)});
  // Java's handle 2 is turned back into the server's 34 before the delete goes out.
  EXPECT_EQ(calls[10].args, std::vector<Value>{Value::int32(34)});
}

TEST(JavaScenarios, RrcjavaPassesByteArraysAndSwitchesInTheirPlaces) {
  javatest::JavaStation station;
  station.script("rrcwire_DecodeMsg", 0, {Value::integerArray(1, {0xde, 0xad, 0xbe, 0xef, 0x01})});
  station.script("rrcwire_DecodeNASMsg", 0, {Value::int32(6)});
  // Three bytes arrive for an array of 16, so Java shows 070809 followed by thirteen zero bytes.
  station.script("rrcwire_ReceiveMessageWithId", 0, {Value::int32(3), Value::integerArray(1, {7, 8, 9})});
  station.script("rrcwire_SendMMIandATCommand", 0, {Value::int32(1), Value::str("OK")});
  // The same 5 that reads as true for a switch must come through as the number 5 here, because
  // this holder is an integer.
  station.script("rrcwire_ConnectionStatus_Get", 0, {Value::int32(5)});

  EXPECT_EQ(runScenario(station, "rrc"), (std::vector<std::string>{
                                             "Initialise\t0",
                                             "DecodeMsg\t0\t64\t[deadbeef0100]\t0",
                "DecodeMsg negative\tjava.lang.NegativeArraySizeException\t64",  // no call, holder kept
                                             "DecodeNASMsg null\t0\t6",
                                             "ReceiveMessageWithId\t0\t3\t[07080900000000000000000000000000]",
                                             "SendMMIandATCommand\t0\t1\t\"OK\"",
                                             "MultiBoxConfig_Set\t0",
                                             "ConnectionStatus_Get\t0\t5",
                                             "Shutdown\t0",
                                         }));
  const std::vector<t790sim::RecordedCall> calls = javatest::callsBetweenLifecycle(station.rrc);
  // Six calls for seven method lines: the DecodeMsg with a negative length raised its exception
  // before anything was sent.
  ASSERT_EQ(calls.size(), 6u);
  std::vector<int64_t> encoded;  // the bytes 0xf0 .. 0xfb as the simulator reads them (signed)
  // The cast turns 0xf0 (240) into -16 and 0xfb (251) into -5. Without it the list would hold 240
  // to 251 and never equal the signed values received.
  for (int i = 0; i < 12; ++i) encoded.push_back(static_cast<int8_t>(0xf0 + i));
  // The input bytes are followed by their own count, 12, and then by the 64 offered for the
  // decoded output.
  EXPECT_EQ(calls[0].args,
            (std::vector<Value>{Value::int32(3), Value::integerArray(1, encoded), Value::int32(12), Value::int32(64)}));
  EXPECT_EQ(calls[1].args, (std::vector<Value>{Value::integerArray(1, {}), Value::int32(0)}))
      << "a null byte[] passes as no bytes and 0";
  EXPECT_EQ(calls[2].args,
            (std::vector<Value>{Value::int32(1), Value::int32(2), Value::int32(5000), Value::int32(16)}));
  // The command's 7 characters are counted right after it, and the 4095 offered for the out text
  // keeps its place between the other arguments.
  EXPECT_EQ(calls[3].args, (std::vector<Value>{Value::str("AT+CGSN"), Value::int32(7), Value::int32(-1),
                                               Value::int32(4095), Value::int32(0)}));
  EXPECT_EQ(calls[4].args, (std::vector<Value>{Value::int32(0), Value::int32(3)}));
}

// Bad holders must be found before the request leaves, and the Java exception must leave the
// connection usable, which the last GetErrorMsg with a proper holder shows.
TEST(JavaScenarios, AHolderOfTheWrongTypeOrNoneRaisesInJavaAndSendsNothing) {
  javatest::JavaStation station;
  station.script("cellwire_GetErrorMsg", 0, {Value::str("Invalid client handle")});
  // In getRSRP_RSRQ only the second holder is wrong, yet the first still reads 9.5: no holder is
  // written when one of them is refused.
  EXPECT_EQ(runScenario(station, "", true), (std::vector<std::string>{
                                                "Initialise\t0",
                                                "GetErrorMsg wrong holder\tjava.lang.NoSuchFieldError",
                                                "GetErrorMsg null holder\tjava.lang.NullPointerException",
                                                "getRSRP_RSRQ second wrong\tjava.lang.NoSuchFieldError",
                                                "first kept\t9.5",
                                                "GetErrorMsg right holder\t0\tno exception",
                                                "text\tInvalid client handle",
                                                "Shutdown\t0",
                                            }));
  // Four methods are tried between Initialise and Shutdown, and just the one with the right holder
  // reaches the server.
  EXPECT_EQ(names(javatest::callsBetweenLifecycle(station.cell)), std::vector<std::string>{"cellwire_GetErrorMsg"});
}

}  // namespace
}  // namespace javascenarios
