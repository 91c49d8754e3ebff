package javatest;

// An out value of a native method.
public class IntHolder {
  public int _value;
}
