// Sample.cs - nests rectangles with a turned alternative each (packed, then
// optimised with a progress delegate) and writes a Vectric program through
// the P/Invoke declarations of MoltraCore.cs.
// Checks what it gets and exits 1 on any difference.
//
// Build and run (Linux, Debian's mono-mcs and mono-runtime):
//   mcs -out:sample.exe MoltraCore.cs Sample.cs
//   LD_LIBRARY_PATH=build mono sample.exe examples/vectric/example.pp
using System;
using System.IO;
using MoltraCore;

static class Sample
{
    static int failures;

    static void Check(bool ok, string what)
    {
        if (!ok)
        {
            ++failures;
            Console.WriteLine("FAIL: " + what);
        }
    }

    static void Nest()
    {
        // Two parts: a 100 x 50 rectangle and the same turned a quarter.
        long[] points = { 0, 0, 100, 0, 100, 50, 0, 50, 0, 0, 50, 0, 50, 100, 0, 100 };
        int[] offsets = { 0, 4 };
        int[] counts = { 4, 4 };
        long[] widths = { 100, 50 };
        long[] heights = { 50, 100 };
        const long sheetWidth = 250, sheetHeight = 120;
        IntPtr nest = Native.mt_nest_create(points, offsets, counts, widths, heights, 2,
                                            sheetWidth, sheetHeight);
        if (nest == IntPtr.Zero) throw new MoltraException("mt_nest_create", ResultCode.Internal);
        try
        {
            // Five pieces, each may use either part.
            const int n = 5;
            int[] candidates = new int[2 * n];
            int[] starts = new int[n];
            int[] alternatives = new int[n];
            for (int i = 0; i < n; ++i)
            {
                candidates[2 * i] = 0;
                candidates[2 * i + 1] = 1;
                starts[i] = 2 * i;
                alternatives[i] = 2;
            }
            int[] part = new int[n], sheet = new int[n];
            long[] x = new long[n], y = new long[n];
            int placed, sheets;
            int rc = Native.mt_nest_pack(nest, candidates, starts, alternatives, n, 0, part, sheet,
                                         x, y, out placed, out sheets);
            if (rc < 0) throw new MoltraException("mt_nest_pack", rc);
            Check(rc == n && placed == n, "every piece placed");
            // Two upright and one turned piece fill the 250 wide row exactly,
            // two more go above them.
            Check(sheets == 1, "one sheet, got " + sheets);

            // The optimiser, with an evaluation budget and a progress delegate
            // (kept in a variable so that it lives through the call).
            int reports = 0;
            Native.NestProgress progress = (IntPtr user, long evaluations, double seconds,
                                            int bestSheets, long length, int count, IntPtr bestPart,
                                            IntPtr bestSheet, IntPtr bestX, IntPtr bestY) => {
                ++reports;
                return 0;
            };
            int[] optPart = new int[n], optSheet = new int[n];
            long[] optX = new long[n], optY = new long[n];
            int optPlaced, optSheets;
            rc = Native.mt_nest_optimise(nest, candidates, starts, alternatives, n, 0, 100, 1, 0,
                                         progress, IntPtr.Zero, optPart, optSheet, optX, optY,
                                         out optPlaced, out optSheets);
            if (rc < 0) throw new MoltraException("mt_nest_optimise", rc);
            GC.KeepAlive(progress);
            Console.WriteLine("optimised: {0} pieces on {1} sheets, {2} progress reports", optPlaced,
                              optSheets, reports);
            Check(optPlaced == n && optSheets <= sheets, "the optimiser places all, on no more sheets");
            Check(reports > 0, "the progress delegate was called");
            for (int i = 0; i < n; ++i)
            {
                long w = widths[part[i]], h = heights[part[i]];
                Console.WriteLine("piece {0}: part {1} on sheet {2} at ({3}, {4})", i, part[i],
                                  sheet[i], x[i], y[i]);
                Check(x[i] >= 0 && y[i] >= 0 && x[i] + w <= sheetWidth && y[i] + h <= sheetHeight,
                      "piece " + i + " inside its sheet");
                for (int j = 0; j < i; ++j)
                {
                    if (sheet[j] != sheet[i]) continue;
                    long wj = widths[part[j]], hj = heights[part[j]];
                    bool apart = x[i] + w <= x[j] || x[j] + wj <= x[i] || y[i] + h <= y[j] ||
                                 y[j] + hj <= y[i];
                    Check(apart, "pieces " + j + " and " + i + " do not overlap");
                }
            }
        }
        finally
        {
            Native.mt_nest_destroy(nest);
        }
    }

    static void Vectric(string postPath)
    {
        string pp = File.ReadAllText(postPath);
        int[] kinds = { 1, 2, 2, 2, 3, 3, 1 };
        double[] moves = {
            0, 0, 5, 0, 0, 0, 0, 0,       // rapid
            0, 0, -1, 500, 0, 0, 0, 0,    // feed down
            10, 0, -1, 500, 0, 0, 0, 0,   // feed
            10, 10, -1, 800, 0, 0, 0, 0,  // feed, new F
            20, 10, -1, 5, 0, 800, 1, 0,  // clockwise arc
            30, 10, -1, 5, 0, 800, 1, 0,  // clockwise arc
            30, 10, 5, 0, 0, 0, 0, 0,     // rapid up
        };
        int lines;
        string program = Mt.VectricGcode(pp, kinds, moves, 18000, 1, 5, out lines);
        Console.Write(program.Replace("\r\n", "\n"));
        string expected =
            "N10 G21 G90\r\nN20 T1 M6\r\nN30 G0 Z5.000\r\nN40 S18000 M3\r\n" +
            "N50 G0 X0.000 Y0.000 Z5.000\r\nN60 G1   Z-1.000 F500\r\nN70 G1 X10.000  \r\n" +
            "N80 G1  Y10.000  F800\r\nN90 G2 X20.000  I5.000 J0.000 \r\n" +
            "N100 G2 X30.000  I5.000 J0.000\r\nN110 G0   Z5.000\r\nN120 G0 Z5.000\r\n" +
            "N130 M5\r\nM30\r\n";
        Check(program == expected, "the Vectric program is the expected one");
        Check(lines == 14, "14 lines, got " + lines);

        // A move of an unknown kind is an error with its own code.
        int length;
        int rc = Native.mt_gcode_vectric(pp, new int[] { 7 }, new double[8], 1, 0, 1, 5, null, 0,
                                         out length, out lines);
        Check(rc == ResultCode.UnknownKind, "an unknown kind gives MT_EKIND, got " + rc);
    }

    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: sample.exe path/to/example.pp");
            return 2;
        }
        int version = Native.mt_version();
        Console.WriteLine("MoltraCore {0}.{1}.{2}", version / 10000, version / 100 % 100,
                          version % 100);
        Check(version == Native.VersionNumber, "library version " + version + " matches the declarations");
        Check(Native.mt_probe() == 3 && Native.mt_cam_probe() == 4 && Native.mt_nest_probe() == 4,
              "probes");
        Nest();
        Vectric(args[0]);
        Console.WriteLine(failures == 0 ? "sample: all checks passed" : "sample: " + failures + " failed");
        return failures == 0 ? 0 : 1;
    }
}
