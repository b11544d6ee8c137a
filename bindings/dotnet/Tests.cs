// Tests.cs - checks of the checked layer of MoltraCore.cs under Mono: the
// nest context as a SafeHandle, an exception per result code, every call
// checked, texts as UTF-8 both ways (a post with Portuguese text).
// Exits 1 on any failure.
//
//   mcs -out:tests.exe MoltraCore.cs Tests.cs
//   LD_LIBRARY_PATH=build mono tests.exe examples/vectric/example.pp
using System;
using System.Collections.Generic;
using System.IO;
using System.Text;
using MoltraCore;

static class Tests
{
    static string examplePost;
    static readonly long[] Square = { 0, 0, 10, 0, 10, 10, 0, 10 };

    class Failure : Exception
    {
        public Failure(string what) : base(what) {}
    }

    static void Check(bool ok, string what)
    {
        if (!ok) throw new Failure(what);
    }

    // Runs action and returns what it threw, failing when it threw nothing
    // or something not of type T.
    static T Throws<T>(Action action, string what) where T : Exception
    {
        try
        {
            action();
        }
        catch (T e)
        {
            return e;
        }
        catch (Exception e)
        {
            throw new Failure(what + ": threw " + e.GetType().Name + " (" + e.Message + "), not " +
                              typeof(T).Name);
        }
        throw new Failure(what + ": threw nothing, not " + typeof(T).Name);
    }

    static void ExceptionPerResultCode()
    {
        var cases = new KeyValuePair<int, Type>[] {
            new KeyValuePair<int, Type>(ResultCode.BadArguments, typeof(BadArgumentsException)),
            new KeyValuePair<int, Type>(ResultCode.BufferTooSmall, typeof(BufferTooSmallException)),
            new KeyValuePair<int, Type>(ResultCode.UnknownKind, typeof(UnknownKindException)),
            new KeyValuePair<int, Type>(ResultCode.Internal, typeof(InternalException)),
            new KeyValuePair<int, Type>(ResultCode.ToolChange, typeof(ToolChangeException)),
            new KeyValuePair<int, Type>(ResultCode.NoBase, typeof(NoBaseException)),
            new KeyValuePair<int, Type>(ResultCode.Feed, typeof(FeedException)),
            new KeyValuePair<int, Type>(ResultCode.Move, typeof(MoveException)),
            new KeyValuePair<int, Type>(ResultCode.Dwell, typeof(DwellException)),
            new KeyValuePair<int, Type>(ResultCode.NotAPost, typeof(NotAPostException)),
            new KeyValuePair<int, Type>(ResultCode.Rotary, typeof(RotaryException)),
        };
        var seen = new HashSet<Type>();
        foreach (var c in cases)
        {
            MoltraException e = MoltraException.For("mt_x", c.Key, "why");
            Check(e.GetType() == c.Value, c.Key + " gives " + e.GetType().Name);
            Check(e.Code == c.Key, c.Key + " keeps its code");
            Check(e.Message == "mt_x failed with " + ResultCode.Name(c.Key) + " (" + c.Key + "): why",
                  "message of " + c.Key + ": " + e.Message);
            Check(seen.Add(e.GetType()), "a type of its own for " + c.Key);
        }
        Check(MoltraException.For("mt_x", -99).GetType() == typeof(MoltraException), "unknown code");
        Check(MoltraException.Check("mt_x", 7) == 7, "a success passes");
        Throws<FeedException>(() => MoltraException.Check("mt_x", ResultCode.Feed), "Check throws");
    }

    static void NestingCallsAreChecked()
    {
        using (var nest = new Nest(new[] { Square, new long[] { 0, 0, 20, 0, 20, 5, 0, 5 } }, 100, 100))
        {
            // The library answers a candidate beyond the parts with -1.
            int placed, sheets;
            int rc = Native.mt_nest_pack((NestHandleOf(nest)), new[] { 5 }, new[] { 0 }, new[] { 1 }, 1,
                                         0, new int[1], new int[1], new long[1], new long[1],
                                         out placed, out sheets);
            Check(rc == ResultCode.BadArguments, "the raw call gives -1, got " + rc);
            var e = Throws<BadArgumentsException>(
                () => nest.Pack(new[] { new[] { 0 }, new[] { 1, 5 } }), "a bad candidate in Pack");
            Check(e.Message.Contains("piece 1 candidate 1 is 5"), e.Message);
            Throws<BadArgumentsException>(() => nest.Pack(new[] { new[] { -1 } }), "a negative candidate");
            Throws<BadArgumentsException>(
                () => nest.Optimise(new[] { new[] { 2 } }, maxEvaluations: 10), "a bad candidate in Optimise");
            // No budget and no progress function: the library's own refusal.
            Throws<BadArgumentsException>(() => nest.Optimise(new[] { new[] { 0 } }), "no budget");
            Throws<BadArgumentsException>(() => nest.Nfp(0, 2), "an NFP of no part");
            Throws<BadArgumentsException>(
                () => nest.Compact(new[] { new Placement(0, 9, 0, 0, 0) }), "a compaction of no part");
            Throws<InvalidOperationException>(
                () => nest.Optimise(new[] { new[] { 0 } }, maxEvaluations: 50,
                                    progress: p => { throw new InvalidOperationException("stop"); }),
                "an exception of the progress function comes back");
            PackResult ok = nest.Pack(new[] { new[] { 0 }, new[] { 1 } });
            Check(ok.Placements.Length == 2 && ok.Sheets == 1, "a good pack");
            Check(nest.Nfp(0, 1).Length == 1, "one NFP path");
        }
    }

    // The handle of a Nest, for the raw calls of the test above.
    static NestHandle NestHandleOf(Nest nest)
    {
        var field = typeof(Nest).GetField("handle", System.Reflection.BindingFlags.NonPublic |
                                                    System.Reflection.BindingFlags.Instance);
        return (NestHandle)field.GetValue(nest);
    }

    static void DisposeFreesTheContext()
    {
        var nest = new Nest(new[] { Square }, 100, 100);
        NestHandle handle = NestHandleOf(nest);
        Check(!handle.IsInvalid && !handle.IsClosed, "a live handle");
        nest.Dispose();
        Check(handle.IsClosed && nest.IsClosed, "closed by Dispose");
        nest.Dispose();  // twice is harmless
        Throws<ObjectDisposedException>(() => nest.Pack(new[] { new[] { 0 } }), "Pack after Dispose");
        Throws<ObjectDisposedException>(() => nest.Nfp(0, 0), "Nfp after Dispose");
        // Contexts left to the collector are freed by the finaliser.
        for (int i = 0; i < 100; ++i) new Nest(new[] { Square }, 100, 100);
        GC.Collect();
        GC.WaitForPendingFinalizers();
    }

    static void BadSheetsAndOutlinesAreRefused()
    {
        var e = Throws<ArgumentOutOfRangeException>(() => new Nest(new[] { Square }, -100, 100),
                                                    "a negative sheet width");
        Check(e.ParamName == "sheetWidth", e.ParamName);
        e = Throws<ArgumentOutOfRangeException>(() => new Nest(new[] { Square }, 100, 0), "a sheet of no height");
        Check(e.ParamName == "sheetHeight", e.ParamName);
        foreach (long[] outline in new[] { new long[0], new long[] { 1, 1 }, new long[] { 0, 0, 10, 0 } })
        {
            var a = Throws<ArgumentException>(() => new Nest(new[] { Square, outline }, 100, 100),
                                              "an outline of " + outline.Length / 2 + " points");
            Check(a.Message.Contains("outlines[1] (part 1) has " + outline.Length / 2 + " point"), a.Message);
        }
        // An empty outline with a width and height is a box.
        using (var box = new Nest(new[] { new long[0] }, 100, 100, widths: new long[] { 30 },
                                  heights: new long[] { 20 }))
            Check(box.Pack(new[] { new[] { 0 } }).Placements.Length == 1, "a box is placed");
    }

    const string Comment = "( Usinagem da pe\u00e7a: a\u00e7\u00e3o n\u00e3o destrutiva, \u00e9 \u00f3tima )";

    static void TextsAreUtf8()
    {
        byte[] encoded = Utf8.Encode("pe\u00e7a", "text");
        Check(Convert.ToBase64String(encoded) == Convert.ToBase64String(new byte[] { 0x70, 0x65, 0xC3, 0xA7, 0x61, 0 }),
              "UTF-8 with its NUL: " + BitConverter.ToString(encoded));
        Check(Utf8.Encode(null, "text") == null, "null stays null");
        Throws<ArgumentException>(() => Utf8.Encode("a\0b", "text"), "a NUL inside");
        Check(Utf8.Decode(new byte[] { 0xC3, 0xA3, 0x6F }, 3) == "\u00e3o", "decoded as UTF-8");
    }

    static void PortugueseVectricPostRoundTrips()
    {
        // The example post with a header line in Portuguese.
        string pp = examplePost.Replace("begin HEADER\n", "begin HEADER\n\"" + Comment + "\"\n");
        Check(pp != examplePost, "the header line went in");
        int[] kinds = { 1, 2 };
        double[] moves = { 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, -1, 500, 0, 0, 0, 0 };
        int lines;
        string program = Mt.VectricGcode(pp, kinds, moves, 18000, 1, 5, out lines);
        Check(program.StartsWith(Comment + "\r\n"), "the comment heads the program: " + program);
        // The bytes on the wire, without the layer: the same UTF-8 both ways.
        byte[] buf = new byte[4096];
        int length;
        int rc = Native.mt_gcode_vectric(Utf8.Encode(pp, "pp"), kinds, moves, 2, 18000, 1, 5, buf,
                                         buf.Length, out length, out lines);
        Check(rc == length && length > 0, "the raw call, rc " + rc);
        byte[] want = Encoding.UTF8.GetBytes(Comment + "\r\n");
        Check(length >= want.Length, "long enough");
        for (int i = 0; i < want.Length; ++i)
            Check(buf[i] == want[i], "byte " + i + " of the program is the post's UTF-8");
        program = Mt.VectricGcodeJob(pp, null, "DATE=hoje", kinds, moves, 18000, 1, 5, out lines);
        Check(program.StartsWith(Comment + "\r\n"), "the job export too");
    }

    static void PortugueseLegacyPostRoundTrips()
    {
        string post = "$10\n%\n" + Comment + "\n$20\nN[N] G0 X[AX] Y[AY] Z[AZ]\n$40\n" +
                      "N[N] G1 X[AX] Y[AY] Z[AZ] F[F]\n$17\n%\n$500\nG0 G1\n$502\nX Y Z F\n";
        string messages;
        string program = Mt.Gcode(post, new[] { 1, 3 },
                                  new double[] { 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 10, 20, -1, 800, 0, 0, 0, 0, 0, 0, 0, 0 },
                                  new double[] { 5, 0, 0, 0, 1, 0, 1000, 0 }, out messages);
        Check(program.Contains("\n" + Comment + "\n"), "the comment is in the program: " + program);
        int lines;
        string text = Mt.RunSections(post, new[] { 10 }, null,
                                     new Dictionary<string, string> { { "NOME", "a\u00e7o" } }, out lines);
        Check(text.Contains(Comment), "the section runner keeps it: " + text);
    }

    static void EveryCallIsChecked()
    {
        int lines;
        var e = Throws<BadArgumentsException>(
            () => Mt.VectricGcode(examplePost, new[] { 1, 2 },
                                  new double[] { 0, 0, 5, 0, 0, 0, 0, 0, 0, double.NaN, -1, 500, 0, 0, 0, 0 },
                                  18000, 1, 5, out lines), "a NaN in a move");
        Check(e.Message.StartsWith("mt_gcode_vectric failed with MT_EBADARGS (-1): move 1 (kind 2) value 1 is NaN"),
              e.Message);
        Throws<BadArgumentsException>(
            () => Mt.VectricGcode(examplePost, new[] { 1, 1 }, new double[8], 0, 1, 5, out lines),
            "moves shorter than 8 values per move");
        Throws<UnknownKindException>(
            () => Mt.VectricGcode(examplePost, new[] { 9 }, new double[8], 0, 1, 5, out lines), "kind 9");
        Throws<NotAPostException>(
            () => Mt.VectricGcode("TITLE = \"nothing\"\n", new[] { 1 }, new double[8], 0, 1, 5, out lines),
            "a Vectric post without blocks");
        string messages;
        Throws<BadArgumentsException>(
            () => Mt.Gcode("$10\n", new int[0], new double[0], new double[3], out messages), "three settings");
        Throws<BadArgumentsException>(() => Mt.SelfTest(5), "self test 5");
        Check(Mt.SelfTest(0).Length == 5, "self test 0");
        Check(Mt.FormatNumber(2.675, 2) == "2.68", "2.68");
        Throws<BadArgumentsException>(() => Mt.FormatNumber(1, 16), "16 decimals");
        Check(Mt.Evaluate("A*2+1", new Dictionary<string, double> { { "a", 3 } }) == 7, "an expression");
        Check(Mt.Sum(new[] { 1e16, 1.0, -1e16 }) == 0.0, "left to right");
        Check(Mt.FormatInteger(2.5) == "2", "half to even");
        Check(Mt.Offset(Square, 1).Length == 1, "an offset");
        Throws<InternalException>(() => Mt.Offset(new long[] { 0, 0, 1L << 40, 0, 0, 1L << 40 }, 1),
                                  "an offset beyond the range");
        double[] spot;
        Check(Mt.FindSpot(null, new double[] { 0, 0 }, new double[] { 1, 1, 1 }, 10, 10, 10, out spot) &&
              spot.Length == 4, "a spot");
        double[] probe;
        Check(Mt.ParseProbe("", out probe).StartsWith("SEC=") && probe.Length == 25, "a probe");
    }

    static int Main(string[] args)
    {
        if (args.Length != 1)
        {
            Console.Error.WriteLine("usage: tests.exe path/to/example.pp");
            return 2;
        }
        examplePost = File.ReadAllText(args[0], Encoding.UTF8).Replace("\r\n", "\n");
        var tests = new KeyValuePair<string, Action>[] {
            new KeyValuePair<string, Action>("an exception per result code", ExceptionPerResultCode),
            new KeyValuePair<string, Action>("nesting calls are checked", NestingCallsAreChecked),
            new KeyValuePair<string, Action>("Dispose frees the context", DisposeFreesTheContext),
            new KeyValuePair<string, Action>("bad sheets and outlines are refused", BadSheetsAndOutlinesAreRefused),
            new KeyValuePair<string, Action>("texts are UTF-8", TextsAreUtf8),
            new KeyValuePair<string, Action>("a Portuguese Vectric post round-trips", PortugueseVectricPostRoundTrips),
            new KeyValuePair<string, Action>("a Portuguese post of the own language round-trips", PortugueseLegacyPostRoundTrips),
            new KeyValuePair<string, Action>("every call is checked", EveryCallIsChecked),
        };
        int passed = 0, failed = 0;
        foreach (var test in tests)
        {
            try
            {
                test.Value();
                ++passed;
                Console.WriteLine("ok: " + test.Key);
            }
            catch (Exception e)
            {
                ++failed;
                Console.WriteLine("FAIL: " + test.Key + ": " + (e is Failure ? e.Message : e.ToString()));
            }
        }
        Console.WriteLine("dotnet tests: {0} passed, {1} failed", passed, failed);
        return failed == 0 ? 0 : 1;
    }
}
