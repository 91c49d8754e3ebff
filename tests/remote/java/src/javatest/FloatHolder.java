package javatest;

// An out value of a native method.
public class FloatHolder {
  public float _value;
}
