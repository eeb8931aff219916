import java.util.Arrays;
import matlab.MathLibException;
import matlab.NativeMatrix;
import matlab.Quorvex;

/**
 * Run in a child virtual machine so that its standard output can be read: a cross-validation that fails inside
 * the analysis, between two marker lines, then the shapes of the four results. With no argument it is method
 * 3, which makes no split; with "no-samples" it is leave-one-out of data with no rows and 2^31 - 1 x 2^31 - 1
 * genes beyond them, whose gene selection needs more memory than there is; with "after-another-error" it is
 * method 2 with 1e12 iterations, whose list of them needs more memory than there is, after a scaling with mode
 * 7 failed.
 */
public final class CvalFailureMain {
    private CvalFailureMain() {}

    public static void main(String[] args) {
        boolean noSamples = args.length > 0 && args[0].equals("no-samples");
        boolean afterAnotherError = args.length > 0 && args[0].equals("after-another-error");
        long data = noSamples
                ? NativeMatrix.create(new int[] {0, Integer.MAX_VALUE, Integer.MAX_VALUE}, new double[0])
                : NativeMatrix.create(4, 2, new double[] {1, 2, 3, 4, 5, 6, 7, 9});
        long tree = noSamples
                ? NativeMatrix.create(1, 6, new double[] {1, 1, 1, 2, 2, 2})
                : NativeMatrix.create(1, 4, new double[] {1, 1, 2, 2});
        long determ = NativeMatrix.scalar(-1), genesCross = NativeMatrix.scalar(-1), percentage = NativeMatrix.scalar(-1);
        long[] scalars = {NativeMatrix.scalar(0), NativeMatrix.scalar(0.95),
                NativeMatrix.scalar(noSamples ? 1 : afterAnotherError ? 2 : 3),
                NativeMatrix.scalar(afterAnotherError ? 1e12 : 2), NativeMatrix.scalar(2)};
        if (afterAnotherError) {
            long seven = NativeMatrix.scalar(7);
            try {
                Quorvex.nativeScaldat(data, seven);
            } catch (MathLibException e) {
                System.out.println("scaldat failed");
            }
            NativeMatrix.free(seven);
        }
        System.out.println("before");
        System.out.flush();
        long errorRate;
        try {
            errorRate = Quorvex.nativeCval(determ, genesCross, percentage, data, tree, scalars[0], scalars[1],
                    scalars[2], scalars[3], scalars[4]);
        } catch (Throwable t) {
            System.out.println("caught " + t);
            return;
        }
        System.out.println("after");
        for (long h : new long[] {errorRate, determ, genesCross, percentage})
            System.out.println(Arrays.toString(NativeMatrix.dims(h)) + " " + NativeMatrix.data(h).length);
        for (long h : new long[] {errorRate, determ, genesCross, percentage, data, tree}) NativeMatrix.free(h);
        for (long h : scalars) NativeMatrix.free(h);
    }
}
