// MoltraCore.cs - P/Invoke declarations of every export of moltracore.h
// (class Native) and a checked layer over them: Mt for the calls that
// compute or write texts, Nest for the nest context.
//
// Add this file to a C# project; the runtime loads moltracore.dll on
// Windows (beside the program or on PATH) and libmoltracore.so on Linux
// (LD_LIBRARY_PATH, rpath or the ldconfig cache). Types follow the header:
// int32_t is int, int64_t is long, double is double, a C char is byte, an
// input text is a NUL-terminated byte[] of UTF-8 (Utf8.Encode), an output
// text is a byte[] buffer with its capacity decoded as UTF-8, and the nest
// context is a NestHandle, which frees the context when it is disposed or
// collected. Texts never go through the runtime's string marshalling, whose
// LPStr is UTF-8 on Mono and .NET Core but the ANSI code page on .NET
// Framework on Windows: the bytes the library sees are the same everywhere.
//
// The layer checks every result: a negative code throws the
// MoltraException subclass of that code (BadArgumentsException for
// MT_EBADARGS, and so on), with what was wrong where the layer can tell.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;
using Microsoft.Win32.SafeHandles;
namespace MoltraCore
{
    /// <summary>Result codes; the values are fixed and never renumbered.</summary>
    public static class ResultCode
    {
        public const int Ok = 0;
        public const int BadArguments = -1;   // MT_EBADARGS
        public const int BufferTooSmall = -2; // MT_EBUFS
        public const int UnknownKind = -3;    // MT_EKIND
        public const int Internal = -4;       // MT_EINTERNAL
        public const int ToolChange = -5;     // MT_ETOOLCHANGE
        public const int NoBase = -6;         // MT_ENOBASE
        public const int Feed = -7;           // MT_EFEED
        public const int Move = -8;           // MT_EMOVE
        public const int Dwell = -9;          // MT_EDWELL
        public const int NotAPost = -10;      // MT_EPOST
        public const int Rotary = -11;        // MT_EROTARY

        public static string Name(int code)
        {
            switch (code)
            {
                case BadArguments: return "MT_EBADARGS";
                case BufferTooSmall: return "MT_EBUFS";
                case UnknownKind: return "MT_EKIND";
                case Internal: return "MT_EINTERNAL";
                case ToolChange: return "MT_ETOOLCHANGE";
                case NoBase: return "MT_ENOBASE";
                case Feed: return "MT_EFEED";
                case Move: return "MT_EMOVE";
                case Dwell: return "MT_EDWELL";
                case NotAPost: return "MT_EPOST";
                case Rotary: return "MT_EROTARY";
                default: return code.ToString();
            }
        }
    }

    /// <summary>A call of the library failed; Code is its MT_ result code.
    /// Each code has its own subclass; For() makes the one of a code.</summary>
    public class MoltraException : Exception
    {
        public readonly int Code;
        public readonly string Function;

        public MoltraException(string function, int code, string detail = null)
            : base(function + " failed with " + ResultCode.Name(code) + " (" + code + ")" +
                   (string.IsNullOrEmpty(detail) ? "" : ": " + detail))
        {
            Code = code;
            Function = function;
        }

        /// <summary>The exception of a result code: the subclass of the
        /// code, or MoltraException itself for a code this file does not
        /// know.</summary>
        public static MoltraException For(string function, int code, string detail = null)
        {
            switch (code)
            {
                case ResultCode.BadArguments: return new BadArgumentsException(function, detail);
                case ResultCode.BufferTooSmall: return new BufferTooSmallException(function, detail);
                case ResultCode.UnknownKind: return new UnknownKindException(function, detail);
                case ResultCode.Internal: return new InternalException(function, detail);
                case ResultCode.ToolChange: return new ToolChangeException(function, detail);
                case ResultCode.NoBase: return new NoBaseException(function, detail);
                case ResultCode.Feed: return new FeedException(function, detail);
                case ResultCode.Move: return new MoveException(function, detail);
                case ResultCode.Dwell: return new DwellException(function, detail);
                case ResultCode.NotAPost: return new NotAPostException(function, detail);
                case ResultCode.Rotary: return new RotaryException(function, detail);
                default: return new MoltraException(function, code, detail);
            }
        }

        /// <summary>Returns rc when it is a success (0 or more), else throws
        /// the exception of its code.</summary>
        public static int Check(string function, int rc, string detail = null)
        {
            if (rc < 0) throw For(function, rc, detail);
            return rc;
        }
    }

    /// <summary>MT_EBADARGS: the library refused the arguments (nothing was computed).</summary>
    public class BadArgumentsException : MoltraException
    {
        public BadArgumentsException(string function, string detail = null)
            : base(function, ResultCode.BadArguments, detail) {}
    }

    /// <summary>MT_EBUFS: a result text did not fit (the layer retries;
    /// this means the length kept changing).</summary>
    public class BufferTooSmallException : MoltraException
    {
        public BufferTooSmallException(string function, string detail = null)
            : base(function, ResultCode.BufferTooSmall, detail) {}
    }

    /// <summary>MT_EKIND: a Vectric move record of an unknown kind.</summary>
    public class UnknownKindException : MoltraException
    {
        public UnknownKindException(string function, string detail = null)
            : base(function, ResultCode.UnknownKind, detail) {}
    }

    /// <summary>MT_EINTERNAL: memory ran out or coordinates left the
    /// polygon library's range.</summary>
    public class InternalException : MoltraException
    {
        public InternalException(string function, string detail = null)
            : base(function, ResultCode.Internal, detail) {}
    }

    /// <summary>MT_ETOOLCHANGE: a change of tool after the first cut that
    /// the Vectric post has no block for.</summary>
    public class ToolChangeException : MoltraException
    {
        public ToolChangeException(string function, string detail = null)
            : base(function, ResultCode.ToolChange, detail) {}
    }

    /// <summary>MT_ENOBASE: the Vectric post names a base post that was not given.</summary>
    public class NoBaseException : MoltraException
    {
        public NoBaseException(string function, string detail = null)
            : base(function, ResultCode.NoBase, detail) {}
    }

    /// <summary>MT_EFEED: a feed the Vectric post has no field to write.</summary>
    public class FeedException : MoltraException
    {
        public FeedException(string function, string detail = null)
            : base(function, ResultCode.Feed, detail) {}
    }

    /// <summary>MT_EMOVE: a move the post has no section or block for.</summary>
    public class MoveException : MoltraException
    {
        public MoveException(string function, string detail = null)
            : base(function, ResultCode.Move, detail) {}
    }

    /// <summary>MT_EDWELL: a dwell, and the Vectric post has no DWELL_MOVE block.</summary>
    public class DwellException : MoltraException
    {
        public DwellException(string function, string detail = null)
            : base(function, ResultCode.Dwell, detail) {}
    }

    /// <summary>MT_EPOST: the text is no usable post of its language.</summary>
    public class NotAPostException : MoltraException
    {
        public NotAPostException(string function, string detail = null)
            : base(function, ResultCode.NotAPost, detail) {}
    }

    /// <summary>MT_EROTARY: the Vectric post wraps an axis round a rotary one.</summary>
    public class RotaryException : MoltraException
    {
        public RotaryException(string function, string detail = null)
            : base(function, ResultCode.Rotary, detail) {}
    }

    /// <summary>The nest context of mt_nest_create: released with
    /// mt_nest_destroy when disposed, or by the finaliser.</summary>
    public sealed class NestHandle : SafeHandleZeroOrMinusOneIsInvalid
    {
        NestHandle() : base(true) {}

        protected override bool ReleaseHandle()
        {
            Native.mt_nest_destroy(handle);
            return true;
        }
    }

    /// <summary>Texts to and from the library as UTF-8 bytes.</summary>
    public static class Utf8
    {
        static readonly UTF8Encoding Strict = new UTF8Encoding(false, true);

        /// <summary>The text as UTF-8 with a terminating NUL; null stays
        /// null. A NUL inside the text would end it early for the library
        /// and is refused, naming the argument.</summary>
        public static byte[] Encode(string text, string what)
        {
            if (text == null) return null;
            if (text.IndexOf('\0') >= 0)
                throw new ArgumentException(what + " holds a NUL character; the library would stop reading there", what);
            int length = Strict.GetByteCount(text);
            var bytes = new byte[length + 1];
            Strict.GetBytes(text, 0, text.Length, bytes, 0);
            return bytes;
        }

        /// <summary>length bytes of buf as text. The library copies the
        /// bytes of a post unchanged, so bytes that are no UTF-8 become
        /// U+FFFD.</summary>
        public static string Decode(byte[] buf, int length)
        {
            return Encoding.UTF8.GetString(buf, 0, length);
        }
    }

    /// <summary>The exports, one declaration each, in the order of moltracore.h.</summary>
    public static class Native
    {
        const string Library = "moltracore";
        const CallingConvention Cdecl = CallingConvention.Cdecl;

        // Version of the header these declarations follow.
        public const int VersionMajor = 0;
        public const int VersionMinor = 1;
        public const int VersionPatch = 0;
        public const int VersionNumber = VersionMajor * 10000 + VersionMinor * 100 + VersionPatch;

        // Most threads mt_nest_optimise may be asked for (MT_NEST_MAX_THREADS).
        public const int NestMaxThreads = 256;

        // ------------------------------------------------------------ frame
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_version();

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_probe();

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_probe();

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_probe();

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_sum(double[] values, int count, out double result);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_gcode_fmt(double value, int min_int_digits, int decimals,
                                              byte[] buf, int cap);

        // ---------------------------------------------------- post language
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_eval(byte[] expr,
                                             byte[] names,
                                             double[] values, int count, out double result);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_parse_probe(byte[] post_text,
                                                    double[] probe, int probe_count,
                                                    byte[] buf, int cap, out int out_len);

        // -------------------------------------------------- post execution
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_runsection(byte[] post_text,
                                                   int[] sections, int section_count,
                                                   byte[] num_names,
                                                   double[] num_values, int num_count,
                                                   byte[] text_names,
                                                   byte[] text_values,
                                                   int text_count, byte[] buf, int cap,
                                                   out int out_len, out int out_lines);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_fmtcoord(double value, int decimals, int plus_sign,
                                                 byte separator, byte[] buf, int cap);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_fmtfeed(double value, int decimals, double step,
                                                double maximum, byte separator, byte[] buf, int cap);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_fmtint(double value, byte[] buf, int cap);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_gcode_legacy(byte[] post_text,
                                                     int[] types, double[] data, int count,
                                                     double[] settings, int settings_count,
                                                     byte[] buf, int cap, out int out_len,
                                                     out int out_lines, byte[] msg_buf, int msg_cap,
                                                     out int msg_len);

        // ---------------------------------------------------------- Vectric
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_gcode_vectric(byte[] pp_text,
                                                  int[] kinds, double[] moves, int count,
                                                  double spindle_speed, double tool_number,
                                                  double safe_z, byte[] buf, int cap,
                                                  out int out_len, out int out_lines);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_gcode_vectric_job(byte[] pp_text,
                                                      byte[] base_text,
                                                      byte[] job_info,
                                                      int[] kinds, double[] moves, int count,
                                                      double spindle_speed, double tool_number,
                                                      double safe_z, byte[] buf, int cap,
                                                      out int out_len, out int out_lines);

        // ---------------------------------------------------------- nesting
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern NestHandle mt_nest_create(long[] points, int[] offsets, int[] counts,
                                                   long[] widths, long[] heights, int n,
                                                   long sheet_width, long sheet_height);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern NestHandle mt_nest_create_spaced(long[] points, int[] offsets,
                                                          int[] counts, long[] widths,
                                                          long[] heights, int n, long sheet_width,
                                                          long sheet_height, long spacing,
                                                          long margin);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_offset(long[] xy, int count, long delta,
                                                double arc_tolerance, long[] out_xy,
                                                int xy_capacity, int[] out_counts,
                                                int count_capacity, out int out_path_count);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern void mt_nest_destroy(IntPtr nest);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_nfp(NestHandle nest, int a, int b, long[] out_xy,
                                             int xy_capacity, int[] out_counts,
                                             int count_capacity, out int out_path_count);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_pack(NestHandle nest, int[] candidates, int[] starts,
                                              int[] counts, int n, int mode, [Out] int[] out_part,
                                              [Out] int[] out_sheet, [Out] long[] out_x,
                                              [Out] long[] out_y, out int out_placed,
                                              out int out_sheets);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_compact(NestHandle nest, int[] parts, int[] sheets, long[] xs,
                                                 long[] ys, int n, int passes, [Out] long[] out_x,
                                                 [Out] long[] out_y);

        [UnmanagedFunctionPointer(Cdecl)]
        public delegate int NestProgress(IntPtr user, long evaluations, double seconds, int sheets,
                                         long length, int n, IntPtr part, IntPtr sheet, IntPtr x,
                                         IntPtr y);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_optimise(NestHandle nest, int[] candidates, int[] starts,
                                                  int[] counts, int n, double seconds,
                                                  long max_evaluations, long seed, int threads,
                                                  NestProgress progress, IntPtr user,
                                                  [Out] int[] out_part, [Out] int[] out_sheet,
                                                  [Out] long[] out_x, [Out] long[] out_y,
                                                  out int out_placed, out int out_sheets);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_findspot(double[] boxes, int box_count, double[] candidates,
                                             int candidate_count, double[] items, int item_count,
                                             int only_item, double weight, double container_x,
                                             double container_y, double container_z,
                                             double min_support, int mode, [Out] double[] result);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_selftest(int which, [Out] long[] result);
    }

    /// <summary>The checked calls: texts in and out as strings (UTF-8 on
    /// the wire), the output-buffer retry done here, every result code
    /// turned into its exception.</summary>
    public static class Mt
    {
        public delegate int TextCall(byte[] buf, int cap, out int length);

        /// <summary>Calls with a first buffer, and again with length + 1 bytes
        /// when the library answers MT_EBUFS; throws for any other negative
        /// result.</summary>
        public static string CallText(string function, TextCall call, int firstCapacity = 1024)
        {
            int cap = firstCapacity;
            for (int attempt = 0; attempt < 4; ++attempt)
            {
                var buf = new byte[cap];
                int length;
                int rc = call(buf, cap, out length);
                if (rc == ResultCode.BufferTooSmall && length >= 0 && length < int.MaxValue)
                {
                    cap = length + 1;
                    continue;
                }
                MoltraException.Check(function, rc);
                return Utf8.Decode(buf, length);
            }
            throw new BufferTooSmallException(function, "the text kept changing length between calls");
        }

        // The word formatters have no out-length: the buffer grows until
        // the text fits.
        delegate int ShortCall(byte[] buf, int cap);

        static string CallShort(string function, ShortCall call)
        {
            for (int cap = 64; ; cap *= 8)
            {
                var buf = new byte[cap];
                int rc = call(buf, cap);
                if (rc == ResultCode.BufferTooSmall && cap < (1 << 20)) continue;
                MoltraException.Check(function, rc);
                return Utf8.Decode(buf, rc);
            }
        }

        public static int Version() { return Native.mt_version(); }

        /// <summary>The sum, added strictly left to right from +0.0.</summary>
        public static double Sum(double[] values)
        {
            if (values == null) throw new ArgumentNullException("values");
            double result;
            MoltraException.Check("mt_sum", Native.mt_sum(values, values.Length, out result));
            return result;
        }

        /// <summary>A number as NC text: decimals 0 to 15, the integer part
        /// padded with zeros to minIntDigits.</summary>
        public static string FormatNumber(double value, int decimals, int minIntDigits = 1)
        {
            if (decimals < 0 || decimals > 15 || minIntDigits < 0)
                throw new BadArgumentsException("mt_gcode_fmt", "decimals must be 0..15, minIntDigits >= 0");
            return CallShort("mt_gcode_fmt", (buf, cap) =>
                Native.mt_gcode_fmt(value, minIntDigits, decimals, buf, cap));
        }

        static void NamesValues(IDictionary<string, double> variables, out byte[] names,
                                out double[] values)
        {
            names = null;
            values = null;
            if (variables == null || variables.Count == 0) return;
            var keys = new List<string>(variables.Keys);
            foreach (string k in keys)
                if (k.IndexOf('\n') >= 0)
                    throw new ArgumentException("variable name \"" + k + "\" holds a line feed", "variables");
            values = new double[keys.Count];
            for (int i = 0; i < keys.Count; ++i) values[i] = variables[keys[i]];
            names = Utf8.Encode(string.Join("\n", keys), "variable names");
        }

        /// <summary>Evaluates an expression of the post language.</summary>
        public static double Evaluate(string expression, IDictionary<string, double> variables = null)
        {
            byte[] names;
            double[] values;
            NamesValues(variables, out names, out values);
            double result;
            MoltraException.Check("mt_cam_eval", Native.mt_cam_eval(
                Utf8.Encode(expression ?? "", "expression"), names, values,
                values == null ? 0 : values.Length, out result));
            return result;
        }

        /// <summary>The 25 probe values and the summary of a post of the
        /// library's own language.</summary>
        public static string ParseProbe(string post, out double[] probe)
        {
            byte[] text = Utf8.Encode(post ?? "", "post");
            var values = new double[25];
            string summary = CallText("mt_cam_parse_probe", (byte[] buf, int cap, out int length) =>
                Native.mt_cam_parse_probe(text, values, values.Length, buf, cap, out length));
            probe = values;
            return summary;
        }

        /// <summary>Runs sections of a post, in order, with number and text variables.</summary>
        public static string RunSections(string post, int[] sections,
                                         IDictionary<string, double> numbers,
                                         IDictionary<string, string> texts, out int lines)
        {
            byte[] text = Utf8.Encode(post ?? "", "post");
            int[] secs = sections ?? new int[0];
            byte[] numNames;
            double[] numValues;
            NamesValues(numbers, out numNames, out numValues);
            byte[] textNames = null, textValues = null;
            int textCount = 0;
            if (texts != null && texts.Count > 0)
            {
                var keys = new List<string>(texts.Keys);
                var vals = new List<string>();
                foreach (string k in keys)
                {
                    if (k.IndexOf('\n') >= 0 || (texts[k] ?? "").IndexOf('\n') >= 0)
                        throw new ArgumentException("text variable \"" + k + "\" holds a line feed", "texts");
                    vals.Add(texts[k] ?? "");
                }
                textNames = Utf8.Encode(string.Join("\n", keys), "text names");
                textValues = Utf8.Encode(string.Join("\n", vals), "text values");
                textCount = keys.Count;
            }
            int lineCount = 0;
            string result = CallText("mt_cam_runsection", (byte[] buf, int cap, out int length) =>
                Native.mt_cam_runsection(text, secs, secs.Length, numNames, numValues,
                                         numValues == null ? 0 : numValues.Length, textNames,
                                         textValues, textCount, buf, cap, out length,
                                         out lineCount));
            lines = lineCount;
            return result;
        }

        public static string FormatCoordinate(double value, int decimals, bool plusSign = false,
                                              byte separator = (byte)'.')
        {
            return CallShort("mt_cam_fmtcoord", (buf, cap) =>
                Native.mt_cam_fmtcoord(value, decimals, plusSign ? 1 : 0, separator, buf, cap));
        }

        public static string FormatRate(double value, int decimals, double step = 0,
                                        double maximum = 0, byte separator = (byte)'.')
        {
            return CallShort("mt_cam_fmtfeed", (buf, cap) =>
                Native.mt_cam_fmtfeed(value, decimals, step, maximum, separator, buf, cap));
        }

        public static string FormatInteger(double value)
        {
            return CallShort("mt_cam_fmtint", (buf, cap) => Native.mt_cam_fmtint(value, buf, cap));
        }

        // A record array must hold width values for each record: the
        // library reads that many whatever the array's length.
        static void CheckRecords(string function, int[] kinds, double[] values, int width,
                                 string kindsName, string valuesName)
        {
            if (kinds == null) throw new ArgumentNullException(kindsName);
            if (values == null) throw new ArgumentNullException(valuesName);
            if ((long)values.Length < (long)width * kinds.Length)
                throw new BadArgumentsException(function, valuesName + " holds " + values.Length +
                    " values, " + width + " per record are needed for " + kinds.Length + " records");
        }

        // The elements of a Vectric move that the writer reads, bit k for
        // element k (the arc's direction is not among them).
        static int VectricFields(int kind, bool extended)
        {
            switch (kind)
            {
                case 0: return extended ? 0x7 : 0x3;
                case 1: return 0x7;
                case 2: return 0xF;
                case 3: return 0x3F;
                case 4: return extended ? 0x1 : 0x0;
                default: return 0;
            }
        }

        // Names the first value that the library would refuse for not being
        // a finite number (it says only MT_EBADARGS).
        static void CheckFinite(string function, int[] kinds, double[] moves, double spindle,
                                double tool, double safeZ, bool extended)
        {
            string[] scalarNames = { "spindle", "tool", "safeZ" };
            double[] scalars = { spindle, tool, safeZ };
            for (int k = 0; k < 3; ++k)
                if (double.IsNaN(scalars[k]) || double.IsInfinity(scalars[k]))
                    throw new BadArgumentsException(function, scalarNames[k] + " is " + scalars[k] +
                                                    "; it must be a finite number");
            for (int i = 0; i < kinds.Length; ++i)
            {
                int read = VectricFields(kinds[i], extended);
                for (int k = 0; k < 8; ++k)
                {
                    double v = moves[8 * i + k];
                    if ((read >> k & 1) != 0 && (double.IsNaN(v) || double.IsInfinity(v)))
                        throw new BadArgumentsException(function, "move " + i + " (kind " + kinds[i] +
                            ") value " + k + " is " + v + "; every value the move uses must be a finite number");
                }
            }
        }

        /// <summary>G-code with a Vectric-format post: kinds[i] is the kind of
        /// moves[8 * i .. 8 * i + 7].</summary>
        public static string VectricGcode(string pp, int[] kinds, double[] moves, double spindle,
                                          double tool, double safeZ, out int lines)
        {
            const string function = "mt_gcode_vectric";
            byte[] text = Utf8.Encode(pp, "pp");
            if (text == null) throw new ArgumentNullException("pp");
            CheckRecords(function, kinds, moves, 8, "kinds", "moves");
            CheckFinite(function, kinds, moves, spindle, tool, safeZ, false);
            int lineCount = 0;
            string program = CallText(function, (byte[] buf, int cap, out int length) =>
                Native.mt_gcode_vectric(text, kinds, moves, kinds.Length, spindle, tool, safeZ, buf,
                                        cap, out length, out lineCount), 4096);
            lines = lineCount;
            return program;
        }

        /// <summary>G-code with a Vectric-format post, its base post (the one
        /// it names with POST_BASE, or null) and job fields ("NAME=VALUE"
        /// lines, or null); dwells and laser power are read too.</summary>
        public static string VectricGcodeJob(string pp, string baseText, string jobInfo,
                                             int[] kinds, double[] moves, double spindle,
                                             double tool, double safeZ, out int lines)
        {
            const string function = "mt_gcode_vectric_job";
            byte[] text = Utf8.Encode(pp, "pp");
            if (text == null) throw new ArgumentNullException("pp");
            byte[] baseBytes = Utf8.Encode(baseText, "baseText");
            byte[] info = Utf8.Encode(jobInfo, "jobInfo");
            CheckRecords(function, kinds, moves, 8, "kinds", "moves");
            CheckFinite(function, kinds, moves, spindle, tool, safeZ, true);
            int lineCount = 0;
            string program = CallText(function, (byte[] buf, int cap, out int length) =>
                Native.mt_gcode_vectric_job(text, baseBytes, info, kinds, moves, kinds.Length,
                                            spindle, tool, safeZ, buf, cap, out length,
                                            out lineCount), 4096);
            lines = lineCount;
            return program;
        }

        /// <summary>An NC program with a post of the library's own language;
        /// types[i] is the type of data[12 * i .. 12 * i + 11]; settings holds
        /// the eight job settings. A refused post or move (NotAPostException,
        /// MoveException) carries the library's messages.</summary>
        public static string Gcode(string post, int[] types, double[] data, double[] settings,
                                   out string messages)
        {
            const string function = "mt_cam_gcode_legacy";
            byte[] text = Utf8.Encode(post, "post");
            if (text == null) throw new ArgumentNullException("post");
            CheckRecords(function, types, data, 12, "types", "data");
            if (settings == null || settings.Length < 8)
                throw new BadArgumentsException(function, "eight settings are needed");
            int cap = 4096, msgCap = 1024;
            for (int attempt = 0; attempt < 4; ++attempt)
            {
                var buf = new byte[cap];
                var msg = new byte[msgCap];
                int length, lines, msgLength;
                int rc = Native.mt_cam_gcode_legacy(text, types, data, types.Length, settings,
                                                    settings.Length, buf, cap, out length,
                                                    out lines, msg, msgCap, out msgLength);
                if (rc == ResultCode.BufferTooSmall)
                {
                    cap = length + 1;
                    msgCap = msgLength + 1;
                    continue;
                }
                if (rc < 0)
                {
                    string detail = null;
                    if ((rc == ResultCode.Move || rc == ResultCode.NotAPost) && msgLength >= 0 &&
                        msgLength < msgCap)
                        detail = Utf8.Decode(msg, msgLength);
                    throw MoltraException.For(function, rc, detail);
                }
                messages = Utf8.Decode(msg, msgLength);
                return Utf8.Decode(buf, length);
            }
            throw new BufferTooSmallException(function, "the text kept changing length between calls");
        }

        /// <summary>Offsets a closed outline (x, y pairs) by delta with round
        /// joins: the resulting paths, each as x, y pairs.</summary>
        public static long[][] Offset(long[] xy, long delta, double arcTolerance = 0)
        {
            if (xy == null) throw new ArgumentNullException("xy");
            if (xy.Length % 2 != 0) throw new ArgumentException("xy holds an odd count of values", "xy");
            return Paths.Read("mt_nest_offset", (long[] outXy, int xyCap, int[] counts, int countCap,
                                                  out int pathCount) =>
                Native.mt_nest_offset(xy, xy.Length / 2, delta, arcTolerance, outXy, xyCap, counts,
                                      countCap, out pathCount));
        }

        /// <summary>Where one more item rests among boxes in a container:
        /// true with spot = { item, x, y, z }, false when it fits nowhere.
        /// boxes: 8 values each, candidates: x, y pairs, items: w, d, h.</summary>
        public static bool FindSpot(double[] boxes, double[] candidates, double[] items,
                                    double containerX, double containerY, double containerZ,
                                    out double[] spot, double weight = 0, double minSupport = 1,
                                    int mode = 0, int onlyItem = -1)
        {
            boxes = boxes ?? new double[0];
            candidates = candidates ?? new double[0];
            items = items ?? new double[0];
            if (boxes.Length % 8 != 0) throw new ArgumentException("boxes holds 8 values per box", "boxes");
            if (candidates.Length % 2 != 0)
                throw new ArgumentException("candidates holds x, y pairs", "candidates");
            if (items.Length % 3 != 0) throw new ArgumentException("items holds w, d, h per item", "items");
            var result = new double[4];
            int rc = MoltraException.Check("mt_findspot", Native.mt_findspot(
                boxes, boxes.Length / 8, candidates, candidates.Length / 2, items, items.Length / 3,
                onlyItem, weight, containerX, containerY, containerZ, minSupport, mode, result));
            spot = rc == 1 ? result : null;
            return rc == 1;
        }

        /// <summary>Self-test case 0, 1 or 2: paths, vertices, sum of x, sum of y, area.</summary>
        public static long[] SelfTest(int which)
        {
            var result = new long[5];
            int rc = Native.mt_nest_selftest(which, result);
            if (rc == ResultCode.BufferTooSmall)
                throw new BadArgumentsException("mt_nest_selftest", "no self-test case " + which);
            MoltraException.Check("mt_nest_selftest", rc);
            return result;
        }
    }

    // The count protocol of mt_nest_nfp and mt_nest_offset: a first call
    // learns the sizes, the second copies.
    static class Paths
    {
        internal delegate int Call(long[] xy, int xyCap, int[] counts, int countCap, out int pathCount);

        internal static long[][] Read(string function, Call call)
        {
            int pathCount;
            int total = MoltraException.Check(function, call(null, 0, null, 0, out pathCount));
            if (pathCount == 0) return new long[0][];
            var xy = new long[2 * total];
            var counts = new int[pathCount];
            MoltraException.Check(function, call(xy, xy.Length, counts, counts.Length, out pathCount));
            var paths = new long[pathCount][];
            int k = 0;
            for (int p = 0; p < pathCount; ++p)
            {
                paths[p] = new long[2 * counts[p]];
                Array.Copy(xy, 2 * k, paths[p], 0, 2 * counts[p]);
                k += counts[p];
            }
            return paths;
        }
    }

    /// <summary>Where a piece was placed: its chosen part (alternative),
    /// sheet and the translation of the part's outline.</summary>
    public struct Placement
    {
        public int Piece, Part, Sheet;
        public long X, Y;

        public Placement(int piece, int part, int sheet, long x, long y)
        {
            Piece = piece;
            Part = part;
            Sheet = sheet;
            X = x;
            Y = y;
        }
    }

    public sealed class PackResult
    {
        public Placement[] Placements;
        public int[] Unplaced;
        public int Sheets;
    }

    /// <summary>What Nest.Optimise reports while it searches.</summary>
    public sealed class OptimiseProgress
    {
        public long Evaluations;
        public double Seconds;
        public int Sheets;
        public long Length;
        public Placement[] Best;
    }

    /// <summary>A nest context: parts (outlines as x, y pairs of integers)
    /// and one sheet size, with its cache of no-fit polygons. Dispose it
    /// (using) to free it; calls after that throw ObjectDisposedException.
    /// Every call is checked: the library's codes become exceptions, and a
    /// piece naming no part is refused with the piece named.</summary>
    public sealed class Nest : IDisposable
    {
        readonly NestHandle handle;
        public readonly int PartCount;
        public readonly long SheetWidth, SheetHeight;

        /// <summary>outlines[i] is part i: x0, y0, x1, y1, ... around its
        /// reference point. widths and heights default to the largest x and
        /// y of each outline. An outline needs three points or more; an
        /// empty one with a width and height given is a box-only part.
        /// spacing keeps that distance between placed outlines, margin that
        /// distance to the sheet edges.</summary>
        public Nest(long[][] outlines, long sheetWidth, long sheetHeight, long spacing = 0,
                    long margin = 0, long[] widths = null, long[] heights = null)
        {
            if (outlines == null) throw new ArgumentNullException("outlines");
            if (sheetWidth <= 0)
                throw new ArgumentOutOfRangeException("sheetWidth", sheetWidth,
                    "sheetWidth is " + sheetWidth + "; a sheet needs a positive width and height");
            if (sheetHeight <= 0)
                throw new ArgumentOutOfRangeException("sheetHeight", sheetHeight,
                    "sheetHeight is " + sheetHeight + "; a sheet needs a positive width and height");
            if (spacing < 0) throw new ArgumentOutOfRangeException("spacing", spacing, "spacing must not be negative");
            if (margin < 0) throw new ArgumentOutOfRangeException("margin", margin, "margin must not be negative");
            int n = outlines.Length;
            if ((widths != null && widths.Length != n) || (heights != null && heights.Length != n))
                throw new ArgumentException("widths and heights hold one value per outline");
            var points = new List<long>();
            var offsets = new int[n];
            var counts = new int[n];
            var w = new long[n];
            var h = new long[n];
            for (int i = 0; i < n; ++i)
            {
                long[] outline = outlines[i] ?? new long[0];
                bool box = widths != null && heights != null;
                if (outline.Length % 2 != 0)
                    throw new ArgumentException("outlines[" + i + "] holds an odd count of values", "outlines");
                int count = outline.Length / 2;
                if (count < 3 && !(box && count == 0))
                    throw new ArgumentException("outlines[" + i + "] (part " + i + ") has " + count +
                        (count == 1 ? " point" : " points") + "; an outline needs at least 3 " +
                        "(an empty outline with a width and height is a box)", "outlines");
                offsets[i] = points.Count / 2;
                counts[i] = count;
                long maxX = 0, maxY = 0;
                for (int k = 0; k < count; ++k)
                {
                    maxX = Math.Max(maxX, outline[2 * k]);
                    maxY = Math.Max(maxY, outline[2 * k + 1]);
                }
                points.AddRange(outline);
                w[i] = widths != null ? widths[i] : maxX;
                h[i] = heights != null ? heights[i] : maxY;
            }
            long[] xy = points.ToArray();
            handle = spacing != 0 || margin != 0
                ? Native.mt_nest_create_spaced(xy, offsets, counts, w, h, n, sheetWidth, sheetHeight,
                                               spacing, margin)
                : Native.mt_nest_create(xy, offsets, counts, w, h, n, sheetWidth, sheetHeight);
            if (handle == null || handle.IsInvalid)
                throw new InternalException(spacing != 0 || margin != 0 ? "mt_nest_create_spaced"
                                                                        : "mt_nest_create",
                                            "no context (memory)");
            PartCount = n;
            SheetWidth = sheetWidth;
            SheetHeight = sheetHeight;
        }

        public void Dispose()
        {
            handle.Dispose();
        }

        /// <summary>True once disposed.</summary>
        public bool IsClosed { get { return handle.IsClosed; } }

        NestHandle Live()
        {
            if (handle.IsClosed) throw new ObjectDisposedException("Nest");
            return handle;
        }

        void CheckPart(string function, int part, string what)
        {
            if (part < 0 || part >= PartCount)
                throw new BadArgumentsException(function, what + " is " + part +
                                                ", not a part index (0.." + (PartCount - 1) + ")");
        }

        /// <summary>The no-fit polygon of part b around part a, as paths of x, y pairs.</summary>
        public long[][] Nfp(int a, int b)
        {
            CheckPart("mt_nest_nfp", a, "a");
            CheckPart("mt_nest_nfp", b, "b");
            NestHandle nest = Live();
            return Paths.Read("mt_nest_nfp", (long[] xy, int xyCap, int[] counts, int countCap,
                                              out int pathCount) =>
                Native.mt_nest_nfp(nest, a, b, xy, xyCap, counts, countCap, out pathCount));
        }

        // pieces[i] lists the parts piece i may use (its alternatives).
        void Flatten(string function, int[][] pieces, out int[] candidates, out int[] starts,
                     out int[] counts)
        {
            if (pieces == null) throw new ArgumentNullException("pieces");
            var all = new List<int>();
            starts = new int[pieces.Length];
            counts = new int[pieces.Length];
            for (int i = 0; i < pieces.Length; ++i)
            {
                int[] alternatives = pieces[i] ?? new int[0];
                starts[i] = all.Count;
                counts[i] = alternatives.Length;
                for (int k = 0; k < alternatives.Length; ++k)
                {
                    CheckPart(function, alternatives[k], "piece " + i + " candidate " + k);
                    all.Add(alternatives[k]);
                }
            }
            candidates = all.ToArray();
        }

        static PackResult Result(int n, int[] part, int[] sheet, long[] x, long[] y, int sheets)
        {
            var placed = new List<Placement>();
            var unplaced = new List<int>();
            for (int i = 0; i < n; ++i)
            {
                if (part[i] < 0) unplaced.Add(i);
                else placed.Add(new Placement(i, part[i], sheet[i], x[i], y[i]));
            }
            return new PackResult { Placements = placed.ToArray(), Unplaced = unplaced.ToArray(),
                                    Sheets = sheets };
        }

        /// <summary>Packs the pieces in order (mode 0 to 5).</summary>
        public PackResult Pack(int[][] pieces, int mode = 0)
        {
            const string function = "mt_nest_pack";
            int[] candidates, starts, counts;
            Flatten(function, pieces, out candidates, out starts, out counts);
            int n = pieces.Length;
            int[] part = new int[n], sheet = new int[n];
            long[] x = new long[n], y = new long[n];
            int placed, sheets;
            MoltraException.Check(function, Native.mt_nest_pack(Live(), candidates, starts, counts, n,
                                                                 mode, part, sheet, x, y,
                                                                 out placed, out sheets));
            return Result(n, part, sheet, x, y, sheets);
        }

        /// <summary>Searches for a smaller layout than Pack finds, within a
        /// time (seconds) or evaluation budget (0: none; give one, or a
        /// progress function). progress is called with the best layout so
        /// far; true stops the search. An exception thrown by it stops the
        /// search and is thrown again here. threads: 1 searches on the
        /// calling thread only, 0 on one thread per CPU the process may
        /// use.</summary>
        public PackResult Optimise(int[][] pieces, double seconds = 0, long maxEvaluations = 0,
                                   long seed = 0, int threads = 1,
                                   Func<OptimiseProgress, bool> progress = null)
        {
            const string function = "mt_nest_optimise";
            int[] candidates, starts, counts;
            Flatten(function, pieces, out candidates, out starts, out counts);
            int n = pieces.Length;
            int[] part = new int[n], sheet = new int[n];
            long[] x = new long[n], y = new long[n];
            int placed, sheets;
            Exception thrown = null;
            Native.NestProgress report = null;
            if (progress != null)
            {
                report = (IntPtr user, long evaluations, double secs, int bestSheets, long length,
                          int count, IntPtr bestPart, IntPtr bestSheet, IntPtr bestX, IntPtr bestY) => {
                    try
                    {
                        var p = new int[count];
                        var s = new int[count];
                        var px = new long[count];
                        var py = new long[count];
                        if (count > 0)
                        {
                            Marshal.Copy(bestPart, p, 0, count);
                            Marshal.Copy(bestSheet, s, 0, count);
                            Marshal.Copy(bestX, px, 0, count);
                            Marshal.Copy(bestY, py, 0, count);
                        }
                        var info = new OptimiseProgress { Evaluations = evaluations, Seconds = secs,
                                                          Sheets = bestSheets, Length = length,
                                                          Best = Result(count, p, s, px, py, bestSheets).Placements };
                        return progress(info) ? 1 : 0;
                    }
                    catch (Exception e)
                    {
                        thrown = e;
                        return 1;
                    }
                };
            }
            int rc = Native.mt_nest_optimise(Live(), candidates, starts, counts, n, seconds,
                                             maxEvaluations, seed, threads, report, IntPtr.Zero,
                                             part, sheet, x, y, out placed, out sheets);
            GC.KeepAlive(report);
            if (thrown != null)
                System.Runtime.ExceptionServices.ExceptionDispatchInfo.Capture(thrown).Throw();
            MoltraException.Check(function, rc);
            return Result(n, part, sheet, x, y, sheets);
        }

        /// <summary>Moves placed items lower and further left, each on its
        /// sheet; the placements at their new positions.</summary>
        public Placement[] Compact(Placement[] placements, int passes = 1)
        {
            const string function = "mt_nest_compact";
            if (placements == null) throw new ArgumentNullException("placements");
            int n = placements.Length;
            int[] parts = new int[n], sheets = new int[n];
            long[] xs = new long[n], ys = new long[n], outX = new long[n], outY = new long[n];
            for (int i = 0; i < n; ++i)
            {
                CheckPart(function, placements[i].Part, "placement " + i + " part");
                parts[i] = placements[i].Part;
                sheets[i] = placements[i].Sheet;
                xs[i] = placements[i].X;
                ys[i] = placements[i].Y;
            }
            MoltraException.Check(function, Native.mt_nest_compact(Live(), parts, sheets, xs, ys, n,
                                                                    passes, outX, outY));
            var result = new Placement[n];
            for (int i = 0; i < n; ++i)
                result[i] = new Placement(placements[i].Piece, parts[i], sheets[i], outX[i], outY[i]);
            return result;
        }
    }
}
