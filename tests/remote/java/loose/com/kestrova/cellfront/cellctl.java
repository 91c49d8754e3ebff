package com.kestrova.cellfront;

// celljava's methods as a careless caller might declare them: holders of any type.
public class cellctl {
  static {
    System.loadLibrary("celljava");
  }

  public static native int Initialise(int octet1, int octet2, int octet3, int octet4);
  public static native int Shutdown();
  public static native int GetErrorMsg(int code, Object text);
  public static native int getRSRP_RSRQ(Object rsrp, Object rsrq);
}
