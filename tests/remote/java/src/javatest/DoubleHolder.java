package javatest;

// An out value of a native method.
public class DoubleHolder {
  public double _value;
}
