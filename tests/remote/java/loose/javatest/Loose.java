package javatest;

import com.kestrova.cellfront.cellctl;

// Holders of the wrong type or none: each call prints its result and the exception Java sees.
public final class Loose {
  interface Call {
    int run();
  }

  static void report(String label, Call call) {
    try {
      System.out.println(label + "\t" + call.run() + "\tno exception");
    } catch (Throwable thrown) {
      System.out.println(label + "\t" + thrown.getClass().getName());
    }
  }

  public static void main(String[] args) {
    System.out.println("Initialise\t" + cellctl.Initialise(127, 0, 0, 1));
    IntHolder notText = new IntHolder();
    report("GetErrorMsg wrong holder", () -> cellctl.GetErrorMsg(-15, notText));
    report("GetErrorMsg null holder", () -> cellctl.GetErrorMsg(-15, null));
    DoubleHolder first = new DoubleHolder();
    first._value = 9.5;
    report("getRSRP_RSRQ second wrong", () -> cellctl.getRSRP_RSRQ(first, new StringHolder()));
    System.out.println("first kept\t" + first._value);
    StringHolder text = new StringHolder();
    report("GetErrorMsg right holder", () -> cellctl.GetErrorMsg(-15, text));
    System.out.println("text\t" + text._value);
    System.out.println("Shutdown\t" + cellctl.Shutdown());
  }
}
