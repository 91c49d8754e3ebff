package javatest;

// An out holder's value as the scenarios print it; null for a value that is no out holder.
public final class Show {
  public static String out(Object value) {
    if (value instanceof BooleanHolder) return String.valueOf(((BooleanHolder) value)._value);
    if (value instanceof IntHolder) return String.valueOf(((IntHolder) value)._value);
    if (value instanceof LongHolder) return String.valueOf(((LongHolder) value)._value);
    if (value instanceof FloatHolder) return String.valueOf(((FloatHolder) value)._value);
    if (value instanceof DoubleHolder) return String.valueOf(((DoubleHolder) value)._value);
    if (value instanceof StringHolder) return "\"" + ((StringHolder) value)._value + "\"";
    if (value instanceof BytesHolder) return bytes(((BytesHolder) value)._value);
    if (value instanceof TraceHolder) {
      TraceHolder trace = (TraceHolder) value;
      return doubles(trace._xvalue) + "/" + doubles(trace._yvalue);
    }
    return null;
  }

  // "null", or the bytes as two hexadecimal digits each.
  public static String bytes(byte[] values) {
    if (values == null) return "null";
    StringBuilder text = new StringBuilder("[");
    for (byte b : values) text.append(String.format("%02x", b & 0xff));
    return text.append(']').toString();
  }

  // "null", or the values joined by ",".
  public static String doubles(double[] values) {
    if (values == null) return "null";
    StringBuilder text = new StringBuilder("[");
    for (int i = 0; i < values.length; ++i) text.append(i == 0 ? "" : ",").append(values[i]);
    return text.append(']').toString();
  }
}
