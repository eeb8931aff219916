import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/** A main class of the tests run in a virtual machine of its own, for what the test's own machine cannot show. */
final class ChildVm {
    private ChildVm() {}

    /** The class path of the library classes and the tests. */
    static String testClassPath() {
        return System.getProperty("qv.jar") + System.getProperty("path.separator") + System.getProperty("qv.testjar");
    }

    /**
     * Runs mainClass with its arguments, JNI checks and the native libraries, on the given class path; checks
     * that it ends within a minute with status 0 and returns its standard output and error, interleaved.
     */
    static String run(String classPath, String mainClass, String... args) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of(System.getProperty("qv.java"), "-Xcheck:jni",
                "-Djava.library.path=" + System.getProperty("qv.lib"), "-cp", classPath, mainClass));
        command.addAll(List.of(args));
        Process child = new ProcessBuilder(command).redirectErrorStream(true).start();
        String out;
        try (InputStream in = child.getInputStream()) {
            out = new String(in.readAllBytes(), StandardCharsets.UTF_8);
        }
        assertTrue(child.waitFor(60, TimeUnit.SECONDS));
        assertEquals(0, child.exitValue(), out);
        return out;
    }
}
