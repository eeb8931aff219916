package matlab;

/** A failure inside a native analysis: its message gives the category, source position and text. */
public class MathLibException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public MathLibException(String message) {
        super(message);
    }
}
