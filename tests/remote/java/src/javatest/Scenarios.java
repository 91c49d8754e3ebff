package javatest;

import com.kestrova.appfront.appctl;
import com.kestrova.bsefront.bsectl;
import com.kestrova.cellfront.cellctl;
import com.kestrova.rrcfront.rrcctl;

// What a Java caller does with each binding, one scenario per run (its name is the first argument).
// Every call prints one line: a label, the result and the holders' values after it, tab-separated.
public final class Scenarios {
  static void print(String label, int result, Object... outs) {
    StringBuilder line = new StringBuilder(label).append('\t').append(result);
    for (Object out : outs) {
      String shown = Show.out(out);
      line.append('\t').append(shown != null ? shown : String.valueOf(out));
    }
    System.out.println(line);
  }

  static void app() {
    int[] version = {-7, -7, -7, -7};
    print("GetServerVersion", appctl.GetServerVersion(version), java.util.Arrays.toString(version));
    print("GetRAPIVersion", appctl.GetRAPIVersion(version), java.util.Arrays.toString(version));
    print("GetRAPIVersionLength", appctl.GetRAPIVersionLength(version), java.util.Arrays.toString(version));
    StringHolder text = new StringHolder();
    text._value = "stale";
    IntHolder length = new IntHolder();
    length._value = 99;
    print("GetErrorMsg unopened", appctl.GetErrorMsg(-15, text), text);
    print("GetErrorMsgLength unopened", appctl.GetErrorMsgLength(-15, length), length);
    print("Initialise 256", appctl.Initialise(127, 0, 0, 256));
    print("Initialise", appctl.Initialise(127, 0, 0, 1));
    print("MultiBoxConfig_Set true", appctl.MultiBoxConfig_Set(true));
    print("MultiBoxConfig_Set false", appctl.MultiBoxConfig_Set(false));
    BooleanHolder flag = new BooleanHolder();
    print("MultiBoxConfig_Get", appctl.MultiBoxConfig_Get(flag), flag);
    print("MultiBoxConfig_Get", appctl.MultiBoxConfig_Get(flag), flag);
    IntHolder v1 = new IntHolder(), v2 = new IntHolder(), v3 = new IntHolder(), v4 = new IntHolder();
    print("ApplicationVersion_Get", appctl.ApplicationVersion_Get(v1, v2, v3, v4), v1, v2, v3, v4);
    print("GetPXIConfig", appctl.GetPXIConfig());
    print("ExternalLosses_Set", appctl.ExternalLosses_Set(2, -1.25));
    DoubleHolder loss = new DoubleHolder();
    print("ExternalLosses_Get", appctl.ExternalLosses_Get(2, loss), loss);
    print("GetServerVersion", appctl.GetServerVersion(version), java.util.Arrays.toString(version));
    print("Shutdown", appctl.Shutdown());
    print("MultiBoxConfig_Set shut", appctl.MultiBoxConfig_Set(true));
  }

  static void cell() {
    print("Initialise", cellctl.Initialise(127, 0, 0, 1));
    print("RunTestScript null", cellctl.RunTestScript(null, "T790_system_param.xml"));
    print("RunTestScript non-ASCII", cellctl.RunTestScript("\u00e4", "\ud83d\ude00"));
    print("RunTestScript", cellctl.RunTestScript("DETACH", "T790_system_param.xml"));
    DoubleHolder rsrp = new DoubleHolder(), rsrq = new DoubleHolder();
    print("getRSRP_RSRQ", cellctl.getRSRP_RSRQ(rsrp, rsrq), rsrp, rsrq);
    IntHolder state = new IntHolder();
    print("GetState", cellctl.GetState(1, 2, state), state);
    StringHolder text = new StringHolder();
    cellctl.GetErrorMsg(-4, text);
    System.out.println("GetErrorMsg longest\t" + text._value.length());
    print("GetErrorMsg too long", cellctl.GetErrorMsg(-5, text), text);
    print("Shutdown", cellctl.Shutdown());
  }

  static void bse() {
    print("Initialise", bsectl.Initialise(127, 0, 0, 1));
    print("LoggingState_Set true", bsectl.LoggingState_Set(true));
    BooleanHolder logging = new BooleanHolder();
    print("LoggingState_Get", bsectl.LoggingState_Get(logging), logging);
    print("RX_InputLevel_Set", bsectl.RX_InputLevel_Set(3, -30.5f));
    print("TX_CentreFrequency_Set", bsectl.TX_CentreFrequency_Set(2, 1950.123456e6));
    LongHolder lte = new LongHolder(), protocol = new LongHolder();
    print("LTE_Results_GetHandle", bsectl.LTE_Results_GetHandle(2, lte), lte);
    print("Protocol_Results_GetHandle", bsectl.Protocol_Results_GetHandle(protocol), protocol);
    HandleHolder results = new HandleHolder();
    results._value = lte._value | (5L << 32);  // only the low 32 bits count
    TraceHolder trace = new TraceHolder();
    print("LTE_Results_GetTrace 100", bsectl.LTE_Results_GetTrace(results, 4, trace, 100), trace._xvalue.length,
        trace._xvalue[79], trace._xvalue[80], trace._yvalue[0], trace._yvalue[99]);
    print("LTE_Results_GetTrace 0", bsectl.LTE_Results_GetTrace(results, 4, trace, 0), trace);
    FloatHolder value = new FloatHolder();
    value._value = 9.5f;
    HandleHolder unknown = new HandleHolder();
    unknown._value = 99;
    print("LTE_Results_Evm_Rms_Get unknown", bsectl.LTE_Results_Evm_Rms_Get(unknown, value), value);
    print("LTE_Results_FreqError_Get", bsectl.LTE_Results_FreqError_Get(results, value), value);
    StringHolder s1 = new StringHolder(), s2 = new StringHolder(), s3 = new StringHolder();
    IntHolder i1 = new IntHolder(), i2 = new IntHolder(), i3 = new IntHolder(), i4 = new IntHolder();
    print("ProtocolLogs_Message_Get", bsectl.ProtocolLogs_Message_Get(1, s1, s2, i1, i2, i3, i4, s3), s1, s2, i1, i2,
        i3, i4, s3);
    HandleHolder second = new HandleHolder();
    second._value = protocol._value;
    print("Results_DeleteHandle", bsectl.Results_DeleteHandle(second));
    print("Shutdown", bsectl.Shutdown());
    print("LTE_Results_Evm_Rms_Get shut", bsectl.LTE_Results_Evm_Rms_Get(results, value), value);
  }

  static void rrc() {
    print("Initialise", rrcctl.Initialise(127, 0, 0, 1));
    byte[] encoded = new byte[12];
    for (int i = 0; i < encoded.length; ++i) encoded[i] = (byte) (0xf0 + i);
    BytesHolder decoded = new BytesHolder();
    print("DecodeMsg", rrcctl.DecodeMsg(3, encoded, decoded, 64), decoded._value.length,
        Show.bytes(java.util.Arrays.copyOf(decoded._value, 6)), decoded._value[63]);
    try {
      print("DecodeMsg negative", rrcctl.DecodeMsg(3, encoded, decoded, -1), decoded._value.length);
    } catch (NegativeArraySizeException thrown) {
      System.out.println("DecodeMsg negative\t" + thrown.getClass().getName() + "\t" + decoded._value.length);
    }
    IntHolder id = new IntHolder();
    print("DecodeNASMsg null", rrcctl.DecodeNASMsg(null, id), id);
    IntHolder length = new IntHolder();
    BytesHolder message = new BytesHolder();
    print("ReceiveMessageWithId", rrcctl.ReceiveMessageWithId(1, 2, 5000, length, message, 16), length, message);
    IntHolder answer = new IntHolder();
    StringHolder reply = new StringHolder();
    print("SendMMIandATCommand", rrcctl.SendMMIandATCommand("AT+CGSN", answer, true, reply, false), answer, reply);
    print("MultiBoxConfig_Set", rrcctl.MultiBoxConfig_Set(false, 3));
    IntHolder status = new IntHolder();
    print("ConnectionStatus_Get", rrcctl.ConnectionStatus_Get(status), status);
    print("Shutdown", rrcctl.Shutdown());
  }

  public static void main(String[] args) {
    switch (args[0]) {
      case "app": app(); break;
      case "cell": cell(); break;
      case "bse": bse(); break;
      case "rrc": rrc(); break;
      default: throw new IllegalArgumentException("no scenario " + args[0]);
    }
  }
}
