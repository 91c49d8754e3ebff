package javatest;

// An out value of a native method.
public class BytesHolder {
  public byte[] _value;
}
