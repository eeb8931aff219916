package demo;

import java.util.ArrayList;
import java.util.List;
import matlab.NativeMatrix;

/**
 * The native matrix objects of one piece of work: every handle made or taken here is freed by close(), in the
 * reverse order of its making, so a try-with-resources block leaves no object behind, whatever fails in it.
 */
final class Handles implements AutoCloseable {
    private final List<Long> owned = new ArrayList<>();

    /**
     * Takes ownership of a handle an analysis returned. An analysis that completes but cannot allocate the
     * object for its first result returns 0 without an exception; that is reported here.
     */
    long keep(long h) {
        if (h == 0) throw new IllegalStateException("no memory for the result of an analysis");
        owned.add(h);
        return h;
    }

    long matrix(Matrix m) {
        return keep(NativeMatrix.create(m.rows(), m.cols(), m.columnMajor()));
    }

    long scalar(double v) {
        return keep(NativeMatrix.scalar(v));
    }

    /** A new object to receive a second or later result. */
    long result() {
        return keep(NativeMatrix.empty());
    }

    @Override
    public void close() {
        for (int k = owned.size() - 1; k >= 0; k--) NativeMatrix.free(owned.get(k));
        owned.clear();
    }
}
