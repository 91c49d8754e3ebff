package javatest;

// An out value of a native method.
public class StringHolder {
  public String _value;
}
