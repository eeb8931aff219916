package matlab;

/**
 * A failure of a native method of {@link Quorvex} or {@link Tolvane}. The method has then computed nothing
 * for the caller: the objects passed for its results hold what they held before, and no new object was made.
 *
 * <p>The message has three or four lines, each ended by {@code "\n"}:
 * <pre>
 * RuntimeError                                    (the category: RuntimeError or LogicError)
 * Exception!  File: prep/scaldat.cpp, Line: 32    (the source position in the native code)
 *     "SCALING" parameter must have a value of 1, 2 or 3
 * </pre>
 * The third line is the text of the failure, indented by four blanks. {@code RuntimeError} is a failure of the
 * analysis or of the run-time under it: an error of its own such as the one above, a size mismatch ("Matrix
 * dimensions must agree.", "Index exceeds matrix dimensions.") or exhausted memory ("Out of memory.").
 * {@code LogicError} is a handle that was refused before anything was computed ("Input handle 2 names no
 * live matrix object (never made, or already freed)."); a fourth line then tells what to pass instead.
 * Handles are numbered from 1 among the inputs and from 2 among the results, as the results themselves.
 */
public class MathLibException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /**
     * The exception with the message laid out above; the native code makes it.
     *
     * @param message the message, as laid out above
     */
    public MathLibException(String message) {
        super(message);
    }
}
