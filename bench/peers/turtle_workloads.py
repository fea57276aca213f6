"""The runner's standard workloads written for Python's turtle, animation off.

usage: python3 turtle_workloads.py empty|W1|W2|W3|W4

Every workload opens the turtle's screen, as the runner makes its canvas for
every program, and draws with the turtle hidden and the screen updated once
at the end, the fastest way Python's turtle draws.
"""
import sys
import turtle


def w1(t):
    for _ in range(100000):
        t.forward(1)
        t.right(1)


def w2(t):
    i = 1
    for _ in range(2000):
        t.forward(i)
        t.right(91)
        i = i + 1


def w3(t):
    x = 0
    for _ in range(1000000):
        x = x + 1


def w4(t):
    for _ in range(36):
        for _ in range(360):
            t.forward(2)
            t.right(1)
        t.right(10)


WORKLOADS = {"empty": lambda t: None, "W1": w1, "W2": w2, "W3": w3, "W4": w4}

screen = turtle.Screen()
screen.tracer(0, 0)
pen = turtle.Turtle()
pen.hideturtle()
WORKLOADS[sys.argv[1]](pen)
screen.update()
