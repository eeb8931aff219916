import static org.junit.jupiter.api.Assertions.assertNotEquals;

import java.util.ArrayList;
import java.util.List;
import matlab.NativeMatrix;
import org.junit.jupiter.api.AfterEach;

/**
 * A test that owns native matrix objects: every handle passed to own() (or made by the helpers here) is freed
 * after each test.
 */
abstract class HandleOwner {
    private final List<Long> owned = new ArrayList<>();

    long own(long h) {
        owned.add(h);
        return h;
    }

    /** A handle that must not be 0, owned. */
    long keep(long h) {
        assertNotEquals(0L, h);
        return own(h);
    }

    long row(double... v) {
        return keep(NativeMatrix.create(1, v.length, v.clone()));
    }

    long scalar(double v) {
        return keep(NativeMatrix.scalar(v));
    }

    long empty() {
        return keep(NativeMatrix.empty());
    }

    @AfterEach
    void freeOwned() {
        for (long h : owned) NativeMatrix.free(h);
        owned.clear();
    }
}
