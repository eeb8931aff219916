import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import demo.Demo;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import javax.xml.parsers.DocumentBuilderFactory;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;

/** The program of ./run demo on the bundled data: it completes, frees what it made, and draws both pictures. */
class DemoTest {
    private static Document parse(Path svg) throws Exception {
        Document d = DocumentBuilderFactory.newInstance().newDocumentBuilder().parse(svg.toFile());
        assertEquals("svg", d.getDocumentElement().getTagName(), svg.toString());
        return d;
    }

    /** The circles of the series (those inside groups; the legend's stand alone). */
    private static int seriesPoints(Document d) {
        int count = 0;
        NodeList groups = d.getElementsByTagName("g");
        for (int k = 0; k < groups.getLength(); k++)
            count += ((Element) groups.item(k)).getElementsByTagName("circle").getLength();
        return count;
    }

    @Test
    void runsOnTheBundledDataAndDrawsBothPictures(@TempDir Path pictures) throws Exception {
        long live = QvTestSupport.heapArrayCount();
        ByteArrayOutputStream text = new ByteArrayOutputStream();
        Path data = Path.of(System.getProperty("qv.data"));
        new Demo(new PrintStream(text, true, StandardCharsets.UTF_8)).run(data, pictures);
        assertEquals(live, QvTestSupport.heapArrayCount(), "every object the demo made is freed");

        String out = text.toString(StandardCharsets.UTF_8);
        for (String expected : new String[] {"1045 of 3051 genes pass", "Fewest genes with the lowest error: ",
                "PC1 ", "ALL         27", "AML         11", "choosebyangle: ", "28 sets, iflag 1",
                "FRD7 +1, SUCDi +1"})
            assertTrue(out.contains(expected), expected + " in\n" + out);

        Document errors = parse(pictures.resolve(Demo.ERROR_PICTURE));
        String[] points = ((Element) errors.getElementsByTagName("polyline").item(0)).getAttribute("points").split(" ");
        assertEquals(30, points.length, "one point per number of genes");
        assertEquals(30, seriesPoints(errors));
        assertEquals(38, seriesPoints(parse(pictures.resolve(Demo.SCORES_PICTURE))), "one point per sample");
    }
}
