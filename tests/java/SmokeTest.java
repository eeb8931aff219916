import static org.junit.jupiter.api.Assertions.assertEquals;

import matlab.NativeMatrix;
import matlab.Quorvex;
import org.junit.jupiter.api.Test;

class SmokeTest {
    @Test
    void autoscOneRow() {
        long x = NativeMatrix.create(1, 3, new double[] {1, 2, 3});
        long mx = NativeMatrix.empty();
        long ax = Quorvex.nativeAutosc(mx, 0, x);
        assertEquals(2.0, NativeMatrix.data(mx)[0]);
        assertEquals(-1.0, NativeMatrix.data(ax)[0]);
        NativeMatrix.free(ax);
        NativeMatrix.free(mx);
        NativeMatrix.free(x);
    }
}
