import java.util.Arrays;
import matlab.NativeMatrix;
import matlab.Quorvex;

/**
 * Run in a child virtual machine whose class path lacks matlab.MathLibException: makes autosc fail and
 * prints what the caller caught, then shows that the machine still works.
 */
public final class NoExceptionClassMain {
    private NoExceptionClassMain() {}

    public static void main(String[] args) {
        long x = NativeMatrix.create(new int[] {2, 2, 2}, new double[8]);
        try {
            long ax = Quorvex.nativeAutosc(0, 0, x);
            System.out.println("returned " + ax);
        } catch (Throwable t) {
            System.out.println("caught " + t.getClass().getName() + ": " + t.getMessage());
        }
        long y = NativeMatrix.create(1, 3, new double[] {1, 2, 3});
        long ay = Quorvex.nativeAutosc(0, 0, y);
        System.out.println("then " + Arrays.toString(NativeMatrix.data(ay)));
        NativeMatrix.free(ay);
        NativeMatrix.free(y);
        NativeMatrix.free(x);
    }
}
