package javatest;

// An out value of a native method.
public class BooleanHolder {
  public boolean _value;
}
