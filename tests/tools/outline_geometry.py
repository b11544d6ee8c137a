"""Point tests on outlines given as lists of (x, y), shared by the checkers."""


def inside(point, poly):
    """Even-odd test; the checkers' sample points never lie on an edge."""
    x, y = point
    result = False
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            result = not result
    return result


def edge_distance(point, poly):
    """Distance from a point to the nearest edge of a polygon."""
    x, y = point
    best = float("inf")
    for i in range(len(poly)):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % len(poly)]
        dx, dy = x2 - x1, y2 - y1
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / length2))
        ex, ey = x1 + t * dx - x, y1 + t * dy - y
        best = min(best, (ex * ex + ey * ey) ** 0.5)
    return best
