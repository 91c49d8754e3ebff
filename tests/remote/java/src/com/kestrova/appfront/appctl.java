package com.kestrova.appfront;

import javatest.*;

// The native methods of appjava, declared as a Java caller declares them.
public class appctl {
  static {
    System.loadLibrary("appjava");
  }

  public static native int GetRAPIVersion(int[] p1);
  public static native int GetRAPIVersionLength(int[] p1);
  public static native int GetServerVersion(int[] p1);
  public static native int Shutdown();
  public static native int SerialNumber_Get(StringHolder p1);
  public static native int SoftwareVersion_Get(StringHolder p1);
  public static native int MultiBoxConfig_Set(boolean p1);
  public static native int MultiBoxConfig_Get(BooleanHolder p1);
  public static native int Synchronize_MultipleBoxes();
  public static native int GetPXIConfig();
  public static native int Initialise(int p1, int p2, int p3, int p4);
  public static native int GetErrorMsgLength(int p1, IntHolder p2);
  public static native int GetErrorMsg(int p1, StringHolder p2);
  public static native int ApplicationVersion_Get(IntHolder p1, IntHolder p2, IntHolder p3, IntHolder p4);
  public static native int OutputMode_Set(int p1);
  public static native int OutputMode_Get(IntHolder p1);
  public static native int PluginCount_Get(int p1, IntHolder p2);
  public static native int PluginNameLength_Get(int p1, int p2, IntHolder p3);
  public static native int PluginName_Get(int p1, int p2, StringHolder p3);
  public static native int IsPluginAvailable(int p1, BooleanHolder p2);
  public static native int StartPlugin(int p1, int p2);
  public static native int SerialNumberLength_Get(IntHolder p1);
  public static native int ExternalLosses_Get(int p1, DoubleHolder p2);
  public static native int ExternalLosses_Set(int p1, double p2);
  public static native int SoftwareVersionLength_Get(IntHolder p1);
  public static native int ReferenceClock_Set(int p1);
  public static native int MasterSlave_Config_Set(int p1);
  public static native int MasterSlave_Config_Get(IntHolder p1);
  public static native int GetPlugin(int p1, IntHolder p2);
}
