// MoltraCore.cs - P/Invoke declarations of every export of moltracore.h,
// with a few helpers for the output-buffer protocol.
//
// Add this file to a C# project; the runtime loads moltracore.dll on
// Windows (beside the program or on PATH) and libmoltracore.so on Linux
// (LD_LIBRARY_PATH, rpath or the ldconfig cache). Types follow the header:
// int32_t is int, int64_t is long, double is double, a C char is byte,
// an input text is a string (passed as a NUL-terminated byte string; the
// library reads ASCII), an output text is a byte[] buffer with its capacity,
// and the nest context is an IntPtr.
using System;
using System.Runtime.InteropServices;
using System.Text;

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

    /// <summary>A call of the library failed; Code is its MT_ result code.</summary>
    public class MoltraException : Exception
    {
        public readonly int Code;

        public MoltraException(string function, int code)
            : base(function + " failed with " + ResultCode.Name(code) + " (" + code + ")")
        {
            Code = code;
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
        public static extern int mt_cam_eval([MarshalAs(UnmanagedType.LPStr)] string expr,
                                             [MarshalAs(UnmanagedType.LPStr)] string names,
                                             double[] values, int count, out double result);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_parse_probe([MarshalAs(UnmanagedType.LPStr)] string post_text,
                                                    double[] probe, int probe_count,
                                                    byte[] buf, int cap, out int out_len);

        // -------------------------------------------------- post execution
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_cam_runsection([MarshalAs(UnmanagedType.LPStr)] string post_text,
                                                   int[] sections, int section_count,
                                                   [MarshalAs(UnmanagedType.LPStr)] string num_names,
                                                   double[] num_values, int num_count,
                                                   [MarshalAs(UnmanagedType.LPStr)] string text_names,
                                                   [MarshalAs(UnmanagedType.LPStr)] string text_values,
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
        public static extern int mt_cam_gcode_legacy([MarshalAs(UnmanagedType.LPStr)] string post_text,
                                                     int[] types, double[] data, int count,
                                                     double[] settings, int settings_count,
                                                     byte[] buf, int cap, out int out_len,
                                                     out int out_lines, byte[] msg_buf, int msg_cap,
                                                     out int msg_len);

        // ---------------------------------------------------------- Vectric
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_gcode_vectric([MarshalAs(UnmanagedType.LPStr)] string pp_text,
                                                  int[] kinds, double[] moves, int count,
                                                  double spindle_speed, double tool_number,
                                                  double safe_z, byte[] buf, int cap,
                                                  out int out_len, out int out_lines);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_gcode_vectric_job([MarshalAs(UnmanagedType.LPStr)] string pp_text,
                                                      [MarshalAs(UnmanagedType.LPStr)] string base_text,
                                                      [MarshalAs(UnmanagedType.LPStr)] string job_info,
                                                      int[] kinds, double[] moves, int count,
                                                      double spindle_speed, double tool_number,
                                                      double safe_z, byte[] buf, int cap,
                                                      out int out_len, out int out_lines);

        // ---------------------------------------------------------- nesting
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern IntPtr mt_nest_create(long[] points, int[] offsets, int[] counts,
                                                   long[] widths, long[] heights, int n,
                                                   long sheet_width, long sheet_height);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern IntPtr mt_nest_create_spaced(long[] points, int[] offsets,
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
        public static extern int mt_nest_nfp(IntPtr nest, int a, int b, long[] out_xy,
                                             int xy_capacity, int[] out_counts,
                                             int count_capacity, out int out_path_count);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_pack(IntPtr nest, int[] candidates, int[] starts,
                                              int[] counts, int n, int mode, [Out] int[] out_part,
                                              [Out] int[] out_sheet, [Out] long[] out_x,
                                              [Out] long[] out_y, out int out_placed,
                                              out int out_sheets);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_compact(IntPtr nest, int[] parts, int[] sheets, long[] xs,
                                                 long[] ys, int n, int passes, [Out] long[] out_x,
                                                 [Out] long[] out_y);

        [UnmanagedFunctionPointer(Cdecl)]
        public delegate int NestProgress(IntPtr user, long evaluations, double seconds, int sheets,
                                         long length, int n, IntPtr part, IntPtr sheet, IntPtr x,
                                         IntPtr y);

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int mt_nest_optimise(IntPtr nest, int[] candidates, int[] starts,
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

    /// <summary>Calls that hand back texts, with the retry of the
    /// output-buffer protocol done once here; failures throw MoltraException.</summary>
    public static class Mt
    {
        public delegate int TextCall(byte[] buf, int cap, out int length);

        /// <summary>Calls with a first buffer, and again with length + 1 bytes
        /// when the library answers MT_EBUFS.</summary>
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
                if (rc < 0) throw new MoltraException(function, rc);
                return Encoding.UTF8.GetString(buf, 0, length);
            }
            throw new MoltraException(function, ResultCode.BufferTooSmall);
        }

        /// <summary>G-code with a Vectric-format post: kinds[i] is the kind of
        /// moves[8 * i .. 8 * i + 7].</summary>
        public static string VectricGcode(string pp, int[] kinds, double[] moves, double spindle,
                                          double tool, double safeZ, out int lines)
        {
            int lineCount = 0;
            string text = CallText("mt_gcode_vectric", (byte[] buf, int cap, out int length) =>
                Native.mt_gcode_vectric(pp, kinds, moves, kinds.Length, spindle, tool, safeZ, buf,
                                        cap, out length, out lineCount));
            lines = lineCount;
            return text;
        }

        /// <summary>An NC program with a post of the library's own language;
        /// types[i] is the type of data[12 * i .. 12 * i + 11].</summary>
        public static string Gcode(string post, int[] types, double[] data, double[] settings,
                                   out string messages)
        {
            int cap = 4096, msgCap = 1024;
            for (int attempt = 0; attempt < 4; ++attempt)
            {
                var buf = new byte[cap];
                var msg = new byte[msgCap];
                int length, lines, msgLength;
                int rc = Native.mt_cam_gcode_legacy(post, types, data, types.Length, settings,
                                                    settings.Length, buf, cap, out length,
                                                    out lines, msg, msgCap, out msgLength);
                if (rc == ResultCode.BufferTooSmall)
                {
                    cap = length + 1;
                    msgCap = msgLength + 1;
                    continue;
                }
                if (rc < 0) throw new MoltraException("mt_cam_gcode_legacy", rc);
                messages = Encoding.UTF8.GetString(msg, 0, msgLength);
                return Encoding.UTF8.GetString(buf, 0, length);
            }
            throw new MoltraException("mt_cam_gcode_legacy", ResultCode.BufferTooSmall);
        }
    }
}
