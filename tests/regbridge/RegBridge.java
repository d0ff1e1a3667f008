// Calls libRegBridge.so the way the outside Java form filler does. The program first writes the
// registry store itself (the folder named by ZENO_REGISTRY_DIR) as hand-written UTF-8 .reg files,
// then runs the cases and exits with status 1 when any of them fails.
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

public class RegBridge {
    static native String regOlv(int root, String key, String name);

    private static final String VIXA = "SOFTWARE\\TORV\\VIXA";
    private static final String OPTIONS = "Software\\Zeno6\\Opciok";
    private static int failures = 0;

    private static void expect(String what, String actual, String expected) {
        if (expected.equals(actual)) {
            System.out.println("ok    " + what);
        } else {
            failures++;
            System.out.println("FAIL  " + what + ": got " + show(actual) + ", expected "
                               + show(expected));
        }
    }

    private static String show(String s) {
        return s == null ? "null" : "\"" + s + "\" (" + s.length() + " characters)";
    }

    private static String repeat(char c, int count) {
        return String.valueOf(c).repeat(count);
    }

    public static void main(String[] args) throws Exception {
        Path store = Paths.get(System.getenv("ZENO_REGISTRY_DIR"));
        Files.createDirectories(store);

        String key255 = "SOFTWARE\\" + repeat('k', 200) + "\\" + repeat('m', 45);  // 255 bytes
        String key256 = key255 + "m";
        String name127 = repeat('n', 127);
        String name128 = name127 + "n";
        Files.writeString(store.resolve("machine.reg"), String.join("\n",
            "REGEDIT4",
            "",
            "[HKEY_LOCAL_MACHINE\\" + VIXA + "]",
            "\"PostaDir\"=\"/home/anna/posta\"",
            "\"Ten\"=\"0123456789\"",
            "\"Whole255\"=\"" + repeat('a', 255) + "\"",
            "\"Over256\"=\"" + repeat('b', 256) + "\"",
            "\"Long300\"=\"" + repeat('c', 300) + "\"",
            "\"Dword\"=dword:00434241",
            "\"DwordZero\"=dword:00000000",
            "\"DwordCut\"=dword:00420041",
            "\"Binary\"=hex:48,69,00,41",
            "\"Expand\"=hex(2):25,48,4f,4d,45,25,00",
            "\"Művelet\"=\"Feladás\"",
            "\"Ékezetek\"=\"árvíztűrő tükörfúrógép ŐŰ\"",
            "@=\"alapérték\"",
            "",
            "[HKEY_LOCAL_MACHINE\\" + key255 + "]",
            "\"v\"=\"deep\"",
            "\"" + name127 + "\"=\"long name\"",
            "",
            "[HKEY_LOCAL_MACHINE\\" + key256 + "]",
            "\"v\"=\"too deep\"",
            "\"" + name128 + "\"=\"too long name\"",
            ""), StandardCharsets.UTF_8);
        Files.writeString(store.resolve("user.reg"), String.join("\r\n",
            "REGEDIT4",
            "",
            "[HKEY_CURRENT_USER\\" + OPTIONS + "]",
            "\"ImportPath\"=\"C:\\\\Import\\\\\"",
            "\"FileMaszk\"=\"13\"",
            ""), StandardCharsets.UTF_8);

        System.loadLibrary("RegBridge");

        expect("text of 10 characters", regOlv(0, VIXA, "Ten"), "0123456789");
        expect("text of 255 characters, whole", regOlv(0, VIXA, "Whole255"), repeat('a', 255));
        expect("text of 256 characters (257 bytes)", regOlv(0, VIXA, "Over256"), "");
        expect("text of 300 characters", regOlv(0, VIXA, "Long300"), "");
        expect("DWORD as its bytes", regOlv(0, VIXA, "Dword"), "ABC");
        expect("DWORD zero", regOlv(0, VIXA, "DwordZero"), "");
        expect("DWORD up to its first zero byte", regOlv(0, VIXA, "DwordCut"), "A");
        expect("binary up to its first zero byte", regOlv(0, VIXA, "Binary"), "Hi");
        expect("expandable text, not expanded", regOlv(0, VIXA, "Expand"), "%HOME%");
        expect("default value", regOlv(0, VIXA, ""), "alapérték");
        expect("accented name and text", regOlv(0, VIXA, "Művelet"), "Feladás");
        expect("Windows-1250 letters", regOlv(0, VIXA, "ÉKEZETEK"), "árvíztűrő tükörfúrógép ŐŰ");
        expect("names ignore case", regOlv(0, "software\\torv\\Vixa", "postadir"),
               "/home/anna/posta");
        expect("missing key", regOlv(0, "SOFTWARE\\TORV\\NINCS", "PostaDir"), "");
        expect("missing value", regOlv(0, VIXA, "Nincs"), "");
        expect("key path of 255 bytes", regOlv(0, key255, "v"), "deep");
        expect("key path of 256 bytes", regOlv(0, key256, "v"), "");
        expect("value name of 127 bytes", regOlv(0, key255, name127), "long name");
        expect("value name of 128 bytes", regOlv(0, key256, name128), "");
        expect("name Windows-1250 cannot hold", regOlv(0, VIXA, "Ten\u4e2d"), "");
        expect("null key", regOlv(0, null, "Ten"), "");
        expect("null name", regOlv(0, VIXA, null), "");
        expect("both null", regOlv(1, null, null), "");
        expect("root 1 reads the user's file", regOlv(1, OPTIONS, "ImportPath"), "C:\\Import\\");
        expect("root -7 reads the user's file", regOlv(-7, OPTIONS, "FileMaszk"), "13");
        expect("root 0 does not read the user's file", regOlv(0, OPTIONS, "FileMaszk"), "");
        expect("root 1 does not read the machine's file", regOlv(1, VIXA, "Ten"), "");

        // The store is read at every call: a change is seen at once.
        Files.writeString(store.resolve("user.reg"),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\" + OPTIONS + "]\n\"FileMaszk\"=\"7\"\n",
            StandardCharsets.UTF_8);
        expect("changed file read again", regOlv(1, OPTIONS, "FileMaszk"), "7");

        System.out.println(failures == 0 ? "all cases passed" : failures + " case(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
