// Sample.cs - nests rectangles with a turned alternative each (packed, then
// optimised with a progress function) and writes a Vectric program through
// the checked layer of MoltraCore.cs (Nest, Mt).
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
        long[][] outlines = {
            new long[] { 0, 0, 100, 0, 100, 50, 0, 50 },
            new long[] { 0, 0, 50, 0, 50, 100, 0, 100 },
        };
        long[] widths = { 100, 50 };
        long[] heights = { 50, 100 };
        const long sheetWidth = 250, sheetHeight = 120;
        // The context is freed when the using block ends, whatever happens.
        using (var nest = new Nest(outlines, sheetWidth, sheetHeight))
        {
            // Five pieces, each may use either part.
            const int n = 5;
            var pieces = new int[n][];
            for (int i = 0; i < n; ++i) pieces[i] = new[] { 0, 1 };
            PackResult packed = nest.Pack(pieces);
            Check(packed.Placements.Length == n && packed.Unplaced.Length == 0, "every piece placed");
            // Two upright and one turned piece fill the 250 wide row exactly,
            // two more go above them.
            Check(packed.Sheets == 1, "one sheet, got " + packed.Sheets);

            // The optimiser, with an evaluation budget and a progress function.
            int reports = 0;
            PackResult optimised = nest.Optimise(pieces, maxEvaluations: 100, seed: 1,
                                                 progress: p => { ++reports; return false; });
            Console.WriteLine("optimised: {0} pieces on {1} sheets, {2} progress reports",
                              optimised.Placements.Length, optimised.Sheets, reports);
            Check(optimised.Placements.Length == n && optimised.Sheets <= packed.Sheets,
                  "the optimiser places all, on no more sheets");
            Check(reports > 0, "the progress function was called");
            Placement[] at = packed.Placements;
            for (int i = 0; i < at.Length; ++i)
            {
                long w = widths[at[i].Part], h = heights[at[i].Part];
                Console.WriteLine("piece {0}: part {1} on sheet {2} at ({3}, {4})", at[i].Piece,
                                  at[i].Part, at[i].Sheet, at[i].X, at[i].Y);
                Check(at[i].X >= 0 && at[i].Y >= 0 && at[i].X + w <= sheetWidth &&
                      at[i].Y + h <= sheetHeight, "piece " + i + " inside its sheet");
                for (int j = 0; j < i; ++j)
                {
                    if (at[j].Sheet != at[i].Sheet) continue;
                    long wj = widths[at[j].Part], hj = heights[at[j].Part];
                    bool apart = at[i].X + w <= at[j].X || at[j].X + wj <= at[i].X ||
                                 at[i].Y + h <= at[j].Y || at[j].Y + hj <= at[i].Y;
                    Check(apart, "pieces " + j + " and " + i + " do not overlap");
                }
            }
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

        // A move of an unknown kind is an error with its own exception.
        try
        {
            Mt.VectricGcode(pp, new int[] { 7 }, new double[8], 0, 1, 5, out lines);
            Check(false, "an unknown kind throws");
        }
        catch (UnknownKindException e)
        {
            Check(e.Code == ResultCode.UnknownKind, "an unknown kind gives MT_EKIND, got " + e.Code);
        }
    }

    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: sample.exe path/to/example.pp");
            return 2;
        }
        int version = Mt.Version();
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
