package javatest;

// The x and y values of a results trace.
public class TraceHolder {
  public double[] _xvalue;
  public double[] _yvalue;
}
