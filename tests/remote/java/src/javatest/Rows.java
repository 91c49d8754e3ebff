package javatest;

import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;

// Calls every native method of one binding's class once with sample values, between Initialise and
// Shutdown, and prints one line per call: "ROW", the method, its result, one letter per parameter
// (i int, f float, d double, z boolean, s String, b byte[], h results handle; the outs in capitals:
// Z I J F D S, B byte[], T trace) and each out value after the call, tab-separated. Methods named
// after the class are left out.
public final class Rows {
  private static final List<String> LOCAL =
      Arrays.asList("GetServerVersion", "GetRAPIVersion", "GetRAPIVersionLength", "Initialise", "Shutdown");

  public static void main(String[] args) throws Exception {
    Class<?> type = Class.forName(args[0]);
    int opened = (Integer) type.getMethod("Initialise", int.class, int.class, int.class, int.class)
                     .invoke(null, 127, 0, 0, 1);
    System.out.println("Initialise\t" + opened);
    HandleHolder results = new HandleHolder();
    List<Method> methods = new ArrayList<>();
    for (Method method : type.getDeclaredMethods()) {
      final String name = method.getName();
      if (Modifier.isNative(method.getModifiers()) && !LOCAL.contains(name)
          && !Arrays.asList(args).subList(1, args.length).contains(name)) {
        methods.add(method);
      }
    }
    methods.sort(Comparator.comparing(Method::getName));
    // A results handle first, for the methods that take one.
    for (Method method : methods) {
      if (method.getName().equals("LTE_Results_GetHandle")) {
        Object[] values = row(method, results);
        results._value = ((LongHolder) values[1])._value;
      }
    }
    for (Method method : methods) {
      if (!method.getName().equals("LTE_Results_GetHandle")) row(method, results);
    }
    System.out.println("Shutdown\t" + type.getMethod("Shutdown").invoke(null));
  }

  private static Object[] row(Method method, HandleHolder results) throws Exception {
    Class<?>[] parameters = method.getParameterTypes();
    Object[] values = new Object[parameters.length];
    StringBuilder kinds = new StringBuilder();
    for (int i = 0; i < parameters.length; ++i) {
      Class<?> p = parameters[i];
      if (p == int.class) { values[i] = 7; kinds.append('i'); }
      else if (p == float.class) { values[i] = 2.5f; kinds.append('f'); }
      else if (p == double.class) { values[i] = 2.5; kinds.append('d'); }
      else if (p == boolean.class) { values[i] = true; kinds.append('z'); }
      else if (p == String.class) { values[i] = "abc"; kinds.append('s'); }
      else if (p == byte[].class) { values[i] = new byte[] {1, 2, 3}; kinds.append('b'); }
      else if (p == HandleHolder.class) { values[i] = results; kinds.append('h'); }
      else if (p == BooleanHolder.class) { values[i] = new BooleanHolder(); kinds.append('Z'); }
      else if (p == IntHolder.class) { values[i] = new IntHolder(); kinds.append('I'); }
      else if (p == LongHolder.class) { values[i] = new LongHolder(); kinds.append('J'); }
      else if (p == FloatHolder.class) { values[i] = new FloatHolder(); kinds.append('F'); }
      else if (p == DoubleHolder.class) { values[i] = new DoubleHolder(); kinds.append('D'); }
      else if (p == StringHolder.class) { values[i] = new StringHolder(); kinds.append('S'); }
      else if (p == BytesHolder.class) { values[i] = new BytesHolder(); kinds.append('B'); }
      else if (p == TraceHolder.class) { values[i] = new TraceHolder(); kinds.append('T'); }
      else throw new IllegalStateException(method.getName() + ": no sample for " + p);
    }
    int result = (Integer) method.invoke(null, values);
    StringBuilder line = new StringBuilder("ROW\t" + method.getName() + "\t" + result + "\t" + kinds);
    for (Object value : values) {
      String shown = Show.out(value);
      if (shown != null) line.append('\t').append(shown);
    }
    System.out.println(line);
    return values;
  }
}
