package javatest;

// An out value of a native method.
public class LongHolder {
  public long _value;
}
