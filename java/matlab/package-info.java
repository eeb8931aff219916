/**
 * Gene-expression analyses ({@link matlab.Quorvex}) and minimal sets of metabolic networks
 * ({@link matlab.Tolvane}) in native code, on matrices held natively and named by handles
 * ({@link matlab.NativeMatrix}).
 *
 * <h2>Handles and who frees them</h2>
 * A matrix lives in a native object; Java holds its handle, a non-zero {@code long}. The caller owns every
 * handle it makes with {@link matlab.NativeMatrix} and every handle a native method returns, and gives each
 * back to {@link matlab.NativeMatrix#free(long)} exactly once. A native method never frees anything of the
 * caller's: it writes into the result objects it is passed (replacing what they held) and never changes an
 * input object, even when the same object is passed as an input and as a result (the input is read first).
 *
 * <h2>Calls</h2>
 * An analysis method takes first the handles of the objects that are to receive its second and later
 * results, in the order of the results (0 for a result that is not wanted; it is computed all the same),
 * then the handles of its inputs, and returns the handle of a new object holding its first result. Sizes
 * are written rows x columns. Gene, sample, class and component numbers count from 1, in inputs and in
 * results. The analyses check their inputs no further than the errors their methods document: a transposed
 * matrix, labels other than 1..nc or a probability given in percent is taken as it stands and gives a result.
 *
 * <h2>Failures</h2>
 * A method of {@link matlab.Quorvex} or {@link matlab.Tolvane} that fails, or refuses a handle, throws
 * {@link matlab.MathLibException} (see there for its message); the caller's objects then hold what they held
 * before. {@link matlab.Quorvex#nativeCval} alone reports a failure of its analysis on standard output
 * instead. {@link matlab.NativeMatrix} refuses a bad argument or handle with
 * {@link IllegalArgumentException}, and throws {@link OutOfMemoryError} when no memory is left for a new
 * object. When an analysis completes but no memory is left for the object of its first result, the method
 * returns 0 without an exception: that result is lost, and the objects passed for the later results already
 * hold theirs. A return of 0 without an exception means just this.
 *
 * <h2>Threads and standard output</h2>
 * Java threads may call at once, but every native method, those of {@link matlab.NativeMatrix} included,
 * holds one process-wide lock for its whole call: a long analysis keeps every other thread's call waiting,
 * even {@code NativeMatrix.scalar}. Native code writes to the process's standard output (not through
 * {@code System.out}): the progress lines of cross-validation, and warnings of the run-time, each a line
 * "Warning: ...", such as the one for a result that an analysis left unassigned.
 */
package matlab;
