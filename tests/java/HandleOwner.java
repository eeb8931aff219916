import java.util.ArrayList;
import java.util.List;
import matlab.NativeMatrix;
import org.junit.jupiter.api.AfterEach;

/** A test that owns native matrix objects: every handle passed to own() is freed after each test. */
abstract class HandleOwner {
    private final List<Long> owned = new ArrayList<>();

    long own(long h) {
        owned.add(h);
        return h;
    }

    @AfterEach
    void freeOwned() {
        for (long h : owned) NativeMatrix.free(h);
        owned.clear();
    }
}
