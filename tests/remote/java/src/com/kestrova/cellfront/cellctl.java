package com.kestrova.cellfront;

import javatest.*;

// The native methods of celljava, declared as a Java caller declares them.
public class cellctl {
  static {
    System.loadLibrary("celljava");
  }

  public static native int GetServerVersion(int[] p1);
  public static native int Shutdown();
  public static native int Initialize();
  public static native int DeInitialize();
  public static native int Initialise(int p1, int p2, int p3, int p4);
  public static native int GetErrorMsgLength(int p1, IntHolder p2);
  public static native int GetErrorMsg(int p1, StringHolder p2);
  public static native int NumTestGroups_Get(IntHolder p1);
  public static native int Group_NameLength_Get(int p1, IntHolder p2);
  public static native int Group_Name_Get(int p1, StringHolder p2);
  public static native int Group_TestCount_Get(int p1, IntHolder p2);
  public static native int TestInfo_NameLength_Get(int p1, int p2, IntHolder p3);
  public static native int TestInfo_Name_Get(int p1, int p2, StringHolder p3);
  public static native int RunTestScript(String p1, String p2);
  public static native int CallboxMode_StartStop(int p1);
  public static native int RunScenario(String p1, String p2);
  public static native int GetState(int p1, int p2, IntHolder p3);
  public static native int getRSRP_RSRQ(DoubleHolder p1, DoubleHolder p2);
  public static native int SetHRPDParams(int p1, int p2, int p3, int p4);
  public static native int CreateLists2X2MIMO(int p1);
  public static native int CreateLists(int p1);
  public static native int ChannelChange(int p1, int p2);
}
