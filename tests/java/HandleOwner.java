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
    /** The bits of a handle that hold the object's address; the bits above hold its tag. */
    static final long ADDRESS_BITS = (1L << 48) - 1;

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

    /** A handle whose object was freed, and the live object (owned by the test) that now sits at its address. */
    record Stale(long handle, long twin) {}

    /**
     * A stale handle whose address holds a live object (holding the empty matrix), found as a caller's
     * create/free loop finds it. An empty object takes one block of memory and nothing else, so the block
     * just freed is the next one handed out.
     */
    Stale staleHandle() {
        long stale = NativeMatrix.empty();
        NativeMatrix.free(stale);
        for (int k = 0; k < 100_000; k++) {
            long h = NativeMatrix.empty();
            if ((h & ADDRESS_BITS) == (stale & ADDRESS_BITS)) return new Stale(stale, own(h));
            NativeMatrix.free(h);
        }
        throw new AssertionError("the address of a freed object was never handed out again");
    }
}
