package javatest;

// Holds a results handle that a results method passes in.
public class HandleHolder {
  public long _value;
}
